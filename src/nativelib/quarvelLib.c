/* quarvelLib: the per-sample inner loops of the receiver (carrier PLLs, complex
 * mixers) and the readers that turn stored sample values into floats.
 *
 * Everything a file's content can cause ends in an error result, never in an
 * abort: the library runs inside worker threads of the program's one process.
 * Assertions guard only against callers that break the interface (null
 * pointers). */
#define _GNU_SOURCE

#include <assert.h>
#include <complex.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "quarvel_lib_api.h"
#include "quarvel_lib_internal.h"

static const double kPi = 3.141592653589793;

/* ------------------------------------------------------------------------- */
/* Sample conversion. Every scale factor is a power of two, so a value converts
 * to the same float whatever its place in a block; the loops are written so the
 * compiler can vectorise them without changing a single result. */

/* The same loops built for AVX2 where the processor has it; every step is an
 * exact operation, so both builds give identical floats. */
#if defined(__x86_64__) && defined(__GNUC__)
#define QUARVEL_CONVERTER __attribute__((target_clones("avx2", "default")))
#else
#define QUARVEL_CONVERTER
#endif

typedef int16_t unaligned_int16 __attribute__((aligned(1), may_alias));
typedef int32_t unaligned_int32 __attribute__((aligned(1), may_alias));
typedef float unaligned_float __attribute__((aligned(1), may_alias));
typedef double unaligned_double __attribute__((aligned(1), may_alias));

QUARVEL_CONVERTER static void convert_int8(const int8_t* restrict src, float* restrict dst, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) dst[i] = (float)src[i] * 0x1p-7f;
}

QUARVEL_CONVERTER static void convert_uint8(const uint8_t* restrict src, float* restrict dst, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) dst[i] = (float)src[i] * 0x1p-7f - 1.0f;
}

QUARVEL_CONVERTER static void convert_int16(const unaligned_int16* restrict src, float* restrict dst, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) dst[i] = (float)src[i] * 0x1p-15f;
}

QUARVEL_CONVERTER static void convert_int24(const uint8_t* restrict src, float* restrict dst, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 3 * i;
        /* The value in the top three bytes of an int32 keeps its sign; with the
         * low byte zero it has at most 24 significant bits, so it is exact. */
        const int32_t v = (int32_t)(((uint32_t)p[0] << 8) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 24));
        dst[i] = (float)v * 0x1p-31f;
    }
}

QUARVEL_CONVERTER static void convert_int32(const unaligned_int32* restrict src, float* restrict dst, uint64_t count) {
    /* int32 -> float rounds to the nearest, ties to even; the scaling is exact. */
    for (uint64_t i = 0; i < count; ++i) dst[i] = (float)src[i] * 0x1p-31f;
}

QUARVEL_CONVERTER static void convert_double(const unaligned_double* restrict src, float* restrict dst, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) dst[i] = (float)src[i];
}

QUARVEL_EXPORT void _int8_to_float(const void* src, float* dst, uint64_t count) {
    convert_int8((const int8_t*)src, dst, count);
}

QUARVEL_EXPORT void _uint8_to_float(const void* src, float* dst, uint64_t count) {
    convert_uint8((const uint8_t*)src, dst, count);
}

QUARVEL_EXPORT void _short_to_float(const void* src, float* dst, uint64_t count) {
    convert_int16((const unaligned_int16*)src, dst, count);
}

QUARVEL_EXPORT void _convert_24bit_to_float(const void* src, float* dst, uint64_t count) {
    convert_int24((const uint8_t*)src, dst, count);
}

QUARVEL_EXPORT void _convert_32bit_to_float(const void* src, float* dst, uint64_t count) {
    convert_int32((const unaligned_int32*)src, dst, count);
}

/* Whether the readers can convert values of this type and size. */
static int value_layout_supported(uint8_t value_type, uint8_t value_size) {
    switch (value_type) {
    case QUARVEL_VALUE_SIGNED: return value_size >= 1 && value_size <= 4;
    case QUARVEL_VALUE_UNSIGNED8: return value_size == 1;
    case QUARVEL_VALUE_FLOAT: return value_size == 4;
    case QUARVEL_VALUE_DOUBLE: return value_size == 8;
    default: return 0;
    }
}

/* Converts count values; the readers refuse other layouts when they open. */
static void copy_data(uint8_t value_type, uint8_t value_size, uint64_t count, const uint8_t* src, float* dst) {
    if (value_type == QUARVEL_VALUE_SIGNED) {
        switch (value_size) {
        case 1: convert_int8((const int8_t*)src, dst, count); return;
        case 2: convert_int16((const unaligned_int16*)src, dst, count); return;
        case 3: convert_int24(src, dst, count); return;
        case 4: convert_int32((const unaligned_int32*)src, dst, count); return;
        default: break;
        }
    } else if (value_type == QUARVEL_VALUE_UNSIGNED8 && value_size == 1) {
        convert_uint8(src, dst, count);
        return;
    } else if (value_type == QUARVEL_VALUE_FLOAT && value_size == 4) {
        memcpy(dst, src, count * 4);
        return;
    } else if (value_type == QUARVEL_VALUE_DOUBLE && value_size == 8) {
        convert_double((const unaligned_double*)src, dst, count);
        return;
    }
    assert(0 && "value layout was not checked at open");
}

/* A read-only descriptor of the regular file at `path`, or -1: opened
   non-blocking so that a FIFO at the name is refused, never waited on. */
static int open_regular_file(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

/* ------------------------------------------------------------------------- */
/* Synchronous reader */

QUARVEL_EXPORT SyncFileHandle* io_file_open(const char* path, uint8_t value_size, uint8_t value_type) {
    assert(path != NULL);
    if (!value_layout_supported(value_type, value_size)) return NULL;
    SyncFileHandle* handle = (SyncFileHandle*)calloc(1, sizeof(SyncFileHandle));
    if (handle == NULL) return NULL;
    handle->nValueSize = value_size;
    handle->nValueType = value_type;
    handle->fd = open_regular_file(path);
    if (handle->fd < 0) {
        free(handle);
        return NULL;
    }
    return handle;
}

/* Reads exactly `bytes` at `position`; 0 at the end of the file or on an error. */
static int read_fully(int fd, uint8_t* buffer, uint64_t bytes, uint64_t position) {
    while (bytes > 0) {
        const ssize_t got = pread(fd, buffer, bytes, (off_t)position);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        buffer += got;
        bytes -= (uint64_t)got;
        position += (uint64_t)got;
    }
    return 1;
}

/* Large reads go in pieces of this size, each converted while it is still in
 * the processor's cache; the raw buffer never grows beyond one piece. */
#ifndef QUARVEL_READ_PIECE_BYTES
#define QUARVEL_READ_PIECE_BYTES (1024u * 1024u)
#endif

QUARVEL_EXPORT int io_file_read(SyncFileHandle* handle, uint64_t file_pos, uint64_t data_value_count,
                                float* dst) {
    assert(handle != NULL);
    assert(dst != NULL || data_value_count == 0);
    if (data_value_count == 0) return QUARVEL_READ_OK;
    if (data_value_count > (uint64_t)INT64_MAX / handle->nValueSize) return QUARVEL_READ_FAILED;
    if (file_pos > (uint64_t)INT64_MAX - handle->nValueSize * data_value_count) return QUARVEL_READ_FAILED;

    const uint64_t piece_values = QUARVEL_READ_PIECE_BYTES / handle->nValueSize;
    const uint64_t buffer_bytes =
        handle->nValueSize * (data_value_count < piece_values ? data_value_count : piece_values);
    if (buffer_bytes > handle->nBufferCapacity) {
        uint8_t* grown = (uint8_t*)realloc(handle->pBuffer, buffer_bytes);
        if (grown == NULL) return QUARVEL_READ_FAILED;
        handle->pBuffer = grown;
        handle->nBufferCapacity = buffer_bytes;
    }
    uint64_t remaining = data_value_count;
    while (remaining > 0) {
        const uint64_t values = remaining < piece_values ? remaining : piece_values;
        const uint64_t bytes = values * handle->nValueSize;
        if (!read_fully(handle->fd, handle->pBuffer, bytes, file_pos)) return QUARVEL_READ_FAILED;
        copy_data(handle->nValueType, handle->nValueSize, values, handle->pBuffer, dst);
        remaining -= values;
        dst += values;
        file_pos += bytes;
    }
    return QUARVEL_READ_OK;
}

QUARVEL_EXPORT void io_file_close(SyncFileHandle* handle) {
    if (handle == NULL) return;
    close(handle->fd);
    free(handle->pBuffer);
    free(handle);
}

/* ------------------------------------------------------------------------- */
/* Asynchronous prefetching reader.
 *
 * Two buffers and one control block: at most one request is in flight. A read
 * serves its values from the buffers and requests the block after the one it
 * reads from before copying, so the disk works while the caller computes. */

static int buffer_is_free(const ReadBuffer* buffer) { return !buffer->bValid && !buffer->bPending; }

static int buffer_holds(const ReadBuffer* buffer, uint64_t position) {
    return buffer->bValid && buffer->nFilePos <= position &&
           position < buffer->nFilePos + (uint64_t)buffer->nBytesRead;
}

/* Waits for the request in flight into buffer `index` and collects it. A failed
 * read leaves the buffer free, so whoever needs the block asks for it again. */
static int collect_completion(AsyncFileHandle* afh, int index) {
    ReadBuffer* buffer = &afh->buffers[index];
    const struct aiocb* list[1] = {&afh->aioControl};
    int status;
    while ((status = aio_error(&afh->aioControl)) == EINPROGRESS) aio_suspend(list, 1, NULL);
    const ssize_t result = aio_return(&afh->aioControl);
    buffer->bPending = 0;
    if (status != 0 || result < 0) {
        buffer->bValid = 0;
        return 0;
    }
    /* Keep whole values only; a block cut inside a value ends before it. */
    buffer->nBytesRead = (int64_t)(result - result % afh->nValueSize);
    buffer->bValid = 1;
    return 1;
}

static void collect_pending(AsyncFileHandle* afh) {
    for (int index = 0; index < 2; ++index)
        if (afh->buffers[index].bPending) collect_completion(afh, index);
}

static int file_request_buffer(AsyncFileHandle* afh, int index, uint64_t position) {
    ReadBuffer* buffer = &afh->buffers[index];
    collect_pending(afh); /* the control block must be free before it is reused */
    buffer->bValid = 0;

    uint64_t read_size = (uint64_t)afh->nBufferSize;
    if (position < (uint64_t)afh->nFileSize) {
        const uint64_t remaining = (uint64_t)afh->nFileSize - position;
        if (remaining < read_size) read_size = remaining - remaining % afh->nValueSize;
    }
    if (position > (uint64_t)INT64_MAX) return 0;

    memset(&afh->aioControl, 0, sizeof(afh->aioControl));
    afh->aioControl.aio_fildes = afh->fd;
    afh->aioControl.aio_buf = buffer->pData;
    afh->aioControl.aio_nbytes = (size_t)read_size;
    afh->aioControl.aio_offset = (off_t)position;
    afh->aioControl.aio_sigevent.sigev_notify = SIGEV_NONE;
    if (aio_read(&afh->aioControl) != 0) return 0;

    buffer->nSequence = afh->nNextSequence++;
    buffer->bPending = 1;
    buffer->nFilePos = position;
    ++afh->nRequestCount;
    return 1;
}

/* The buffer that holds `position`, waiting for a request in flight when no
 * valid buffer holds it; -1 when neither does. */
static int find_read_buffer(AsyncFileHandle* afh, uint64_t position) {
    for (int index = 0; index < 2; ++index)
        if (buffer_holds(&afh->buffers[index], position)) return index;
    for (int index = 0; index < 2; ++index) {
        if (!afh->buffers[index].bPending) continue;
        if (collect_completion(afh, index) && buffer_holds(&afh->buffers[index], position)) return index;
    }
    return -1;
}

/* The buffer to refill: a free one first, never the one in flight while the
 * other can be taken, else the older fill. `keep` (or -1) is the buffer whose
 * values the current call still has to copy. */
static int choose_victim(AsyncFileHandle* afh, int keep) {
    ReadBuffer* buffers = afh->buffers;
    int victim;
    if (buffer_is_free(&buffers[0]))
        victim = 0;
    else if (buffers[1].bPending)
        victim = buffers[0].bPending ? 1 : 0;
    else if (buffer_is_free(&buffers[1]))
        victim = 1;
    else if (buffers[0].bPending)
        victim = 1;
    else
        victim = buffers[0].nSequence < buffers[1].nSequence ? 0 : 1;
    if (victim == keep) victim = 1 - victim;

    if (!buffer_is_free(&buffers[victim])) {
        /* Re-base the fill numbers so that they stay small. */
        const int32_t base = buffers[victim].nSequence;
        afh->nNextSequence -= base;
        buffers[0].nSequence -= base;
        buffers[1].nSequence -= base;
        buffers[victim].bValid = 0;
    }
    return victim;
}

/* Requests the block after buffer `index` unless a buffer already has it. A
 * refused request is no error: the read that needs the block asks again. */
static void trigger_next_buffer_read(AsyncFileHandle* afh, int index) {
    const uint64_t next = afh->buffers[index].nFilePos + (uint64_t)afh->nBufferSize;
    if (next > (uint64_t)afh->nFileSize) return;
    for (int other = 0; other < 2; ++other) {
        const ReadBuffer* buffer = &afh->buffers[other];
        if ((buffer->bValid || buffer->bPending) && buffer->nFilePos <= next &&
            next < buffer->nFilePos + (uint64_t)afh->nBufferSize)
            return;
    }
    file_request_buffer(afh, choose_victim(afh, index), next);
}

/* Copies what buffer `index` holds from `position` on, up to `count` values;
 * returns the number of values copied, 0 when the position is not on a value. */
static uint64_t asyncio_copy_data(AsyncFileHandle* afh, int index, uint64_t position, uint64_t count,
                                   float* dst) {
    const ReadBuffer* buffer = &afh->buffers[index];
    const uint64_t offset = position - buffer->nFilePos;
    const uint64_t remaining_bytes = (uint64_t)buffer->nBytesRead - offset;
    if (remaining_bytes % afh->nValueSize != 0) return 0;
    uint64_t copied = remaining_bytes / afh->nValueSize;
    if (copied > count) copied = count;
    copy_data(afh->nValueType, afh->nValueSize, copied, buffer->pData + offset, dst);
    return copied;
}

QUARVEL_EXPORT AsyncFileHandle* asyncio_file_open(const char* path, uint64_t file_pos, uint8_t value_size,
                                                  uint8_t value_type, uint64_t prefetch_value_count) {
    assert(path != NULL);
    if (!value_layout_supported(value_type, value_size)) return NULL;
    if (prefetch_value_count == 0 || prefetch_value_count > (uint64_t)(SSIZE_MAX / 4) / value_size) return NULL;

    AsyncFileHandle* afh = (AsyncFileHandle*)calloc(1, sizeof(AsyncFileHandle));
    if (afh == NULL) return NULL;
    afh->nNextSequence = 1;
    afh->nValueSize = value_size;
    afh->nValueType = value_type;
    afh->nBufferSize = (int64_t)(value_size * prefetch_value_count * 4);

    afh->fd = open_regular_file(path);
    if (afh->fd < 0) {
        free(afh);
        return NULL;
    }
    afh->nFileSize = lseek(afh->fd, 0, SEEK_END);
    afh->buffers[0].pData = (uint8_t*)malloc((size_t)afh->nBufferSize);
    afh->buffers[1].pData = (uint8_t*)malloc((size_t)afh->nBufferSize);
    if (afh->nFileSize < 0 || afh->buffers[0].pData == NULL || afh->buffers[1].pData == NULL ||
        !file_request_buffer(afh, 0, file_pos)) {
        close(afh->fd);
        free(afh->buffers[0].pData);
        free(afh->buffers[1].pData);
        free(afh);
        return NULL;
    }
    return afh;
}

QUARVEL_EXPORT int asyncio_file_read(AsyncFileHandle* afh, uint64_t file_pos, uint64_t data_value_count,
                                     float* dst) {
    assert(afh != NULL);
    assert(dst != NULL || data_value_count == 0);
    uint64_t position = file_pos;
    uint64_t remaining = data_value_count;
    do {
        int index = find_read_buffer(afh, position);
        if (index < 0) {
            index = choose_victim(afh, -1);
            if (!file_request_buffer(afh, index, position) || !collect_completion(afh, index))
                return remaining == 0 ? QUARVEL_READ_OK : QUARVEL_READ_FAILED;
        }
        trigger_next_buffer_read(afh, index);
        if (remaining == 0) break;
        /* A block that ends before the position means the read runs past the end. */
        if (!buffer_holds(&afh->buffers[index], position)) return QUARVEL_READ_FAILED;
        const uint64_t copied = asyncio_copy_data(afh, index, position, remaining, dst);
        if (copied == 0) return QUARVEL_READ_FAILED;
        remaining -= copied;
        dst += copied;
        position += copied * afh->nValueSize;
    } while (remaining > 0);
    return QUARVEL_READ_OK;
}

QUARVEL_EXPORT void asyncio_file_close(AsyncFileHandle* afh) {
    if (afh == NULL) return;
    collect_pending(afh); /* the system may still write into a buffer */
    close(afh->fd);
    free(afh->buffers[0].pData);
    free(afh->buffers[1].pData);
    free(afh);
}

/* ------------------------------------------------------------------------- */
/* Carrier-tracking loops. The error of one sample acts from the next sample on,
 * and the phase update uses the frequency already updated, so consecutive calls
 * with the returned state equal one call on the joined blocks. */

QUARVEL_EXPORT double pll_core(double* data, int32_t size, double bandwidth, double beta, double* freq,
                               double* phase, double* phase_difference, int32_t fshift) {
    assert(freq != NULL && phase != NULL && phase_difference != NULL);
    assert(data != NULL || size <= 0);
    double f = *freq;
    double p = *phase;
    double e = *phase_difference;
    double frequency_sum = 0.0;
    for (int32_t k = 0; k < size; ++k) {
        const double complex oscillator = cexp(CMPLX(0.0, kPi * p));
        const double c = creal(oscillator);
        const double s = cimag(oscillator);
        f = f + e * bandwidth;
        p = (p + e * beta) + f;
        const double x = data[2 * k];
        const double y = data[2 * k + 1];
        const double zr = x * c + y * s;
        const double zi = y * c - x * s;
        e = carg(CMPLX(zr, zi));
        if (fshift) {
            data[2 * k] = zr + 1.0;
            data[2 * k + 1] = zi;
        } else {
            data[2 * k] = x + c;
            data[2 * k + 1] = y + s;
        }
        frequency_sum = frequency_sum + f;
    }
    *freq = f;
    *phase = fmod(p, 2.0);
    *phase_difference = e;
    /* An empty block has no samples to average: its frequency is the loop's. */
    return size > 0 ? frequency_sum / (double)size : f;
}

QUARVEL_EXPORT void pll_core_passive(const double* data, int32_t size, double bw, double* freq, double* phase,
                                     double* phase_difference, double* vco) {
    assert(freq != NULL && phase != NULL && phase_difference != NULL);
    assert((data != NULL && vco != NULL) || size <= 0);
    const double phase_gain = sqrt(bw);
    double f = *freq;
    double p = *phase;
    double e = *phase_difference;
    for (int32_t k = 0; k < size; ++k) {
        const double complex oscillator = cexp(CMPLX(0.0, kPi * p));
        const double c = creal(oscillator);
        const double s = cimag(oscillator);
        f = f + e * bw;
        const double x = data[2 * k];
        const double y = data[2 * k + 1];
        const double zr = x * c + y * s;
        const double zi = y * c - x * s;
        p = (e * phase_gain + p) + f;
        e = carg(CMPLX(zr, zi));
        vco[2 * k] = c;
        vco[2 * k + 1] = s;
    }
    *freq = f;
    *phase = fmod(p, 2.0);
    *phase_difference = e;
}

/* ------------------------------------------------------------------------- */
/* Mixers. mixer32 keeps the angle in double precision, reduced modulo 2π, and
 * never rounds a large angle to single precision (which would modulate every
 * carrier with a sawtooth of the angle's rounding steps): the oscillator of sample
 * c·L + m is e^(iθc)·e^(imω), the first factor evaluated exactly at the start of
 * each run of L samples, the second taken from a table made once per call. The
 * oscillator so neither drifts in amplitude nor accumulates rounding; only the
 * rotated samples are single precision. */

enum { kMixerRun = 256 };

/* One run of samples rotated by base·table[m]; built for AVX2 where present,
 * with the same result (no fused multiply-add in either build). */
QUARVEL_CONVERTER static void mix_run32(float* z, int32_t n, double base_c, double base_s, const double* table_c,
                                        const double* table_s) {
    for (int32_t m = 0; m < n; ++m) {
        const double c = base_c * table_c[m] - base_s * table_s[m];
        const double s = base_c * table_s[m] + base_s * table_c[m];
        const double x = z[2 * m], y = z[2 * m + 1];
        z[2 * m] = (float)(x * c - y * s);
        z[2 * m + 1] = (float)(y * c + x * s);
    }
}

QUARVEL_EXPORT void mixer32(float* data, int32_t size, double frequency, double phase) {
    assert(data != NULL || size <= 0);
    if (size <= 0) return;
    const double step = remainder(frequency, 2.0 * kPi);
    const int32_t run = size < kMixerRun ? size : kMixerRun;
    double table_c[kMixerRun], table_s[kMixerRun];
    for (int32_t m = 0; m < run; ++m) {
        const double angle = remainder(step * (double)m, 2.0 * kPi);
        table_c[m] = cos(angle);
        table_s[m] = sin(angle);
    }
    const double run_step = remainder(step * (double)kMixerRun, 2.0 * kPi);
    double theta = remainder(phase, 2.0 * kPi);
    for (int32_t k = 0; k < size; k += kMixerRun) {
        const int32_t n = size - k < kMixerRun ? size - k : kMixerRun;
        mix_run32(data + 2 * k, n, cos(theta), sin(theta), table_c, table_s);
        theta = remainder(theta + run_step, 2.0 * kPi);
    }
}

QUARVEL_EXPORT void mixer64(double* data, int32_t size, double frequency, double phase) {
    assert(data != NULL || size <= 0);
    const double double_step = frequency + frequency;
    double theta = phase;
    int32_t k = 0;
    for (; k + 1 < size; k += 2) {
        const double a1 = theta + frequency;
        const double c0 = cos(theta), s0 = sin(theta);
        const double c1 = cos(a1), s1 = sin(a1);
        double* z = data + 2 * k;
        const double x0 = z[0], y0 = z[1], x1 = z[2], y1 = z[3];
        z[0] = x0 * c0 - y0 * s0;
        z[1] = y0 * c0 + x0 * s0;
        z[2] = x1 * c1 - y1 * s1;
        z[3] = y1 * c1 + x1 * s1;
        theta += double_step;
    }
    if (k < size) {
        const double complex rotation = cexp(CMPLX(0.0, theta));
        const double c = creal(rotation), s = cimag(rotation);
        double* z = data + 2 * k;
        const double x = z[0], y = z[1];
        z[0] = x * c - y * s;
        z[1] = y * c + x * s;
    }
}

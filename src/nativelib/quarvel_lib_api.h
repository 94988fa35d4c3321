/* The exported C interface of the native signal and file library quarvelLib.
 *
 * Plain C functions under unmangled names. Complex blocks are interleaved
 * (real, imaginary) pairs; file positions are byte offsets from the start of the
 * file; counts are values (one I or one Q of one channel), not bytes or frames.
 *
 * The program never links against the library: the binding loads it at run time
 * and takes its function types from these declarations. */
#ifndef QUARVEL_LIB_API_H
#define QUARVEL_LIB_API_H

#include <stdint.h>

#if defined(_WIN32)
#define QUARVEL_EXPORT __declspec(dllexport)
#else
#define QUARVEL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Value type codes: 0 signed integer of 1 to 4 bytes, 1 unsigned 8-bit,
 * 2 single-precision float, 3 double-precision float. */
enum {
    QUARVEL_VALUE_SIGNED = 0,
    QUARVEL_VALUE_UNSIGNED8 = 1,
    QUARVEL_VALUE_FLOAT = 2,
    QUARVEL_VALUE_DOUBLE = 3
};

/* Read results: every requested value was converted into dst, or the read failed
 * (it runs past the end of the file, the system refused it, memory ran out) and
 * dst holds nothing usable. The handle stays usable after a failure. */
enum { QUARVEL_READ_FAILED = 0, QUARVEL_READ_OK = 1 };

typedef struct SyncFileHandle SyncFileHandle;
typedef struct AsyncFileHandle AsyncFileHandle;

/* Carrier-tracking loops; state in half-turns, error in radians. */
QUARVEL_EXPORT double pll_core(double* data, int32_t size, double bandwidth, double beta, double* freq,
                               double* phase, double* phase_difference, int32_t fshift);
QUARVEL_EXPORT void pll_core_passive(const double* data, int32_t size, double bw, double* freq, double* phase,
                                     double* phase_difference, double* vco);

/* Rotate each sample by phase + k * frequency (radians). */
QUARVEL_EXPORT void mixer32(float* data, int32_t size, double frequency, double phase);
QUARVEL_EXPORT void mixer64(double* data, int32_t size, double frequency, double phase);

/* Prefetching reader: two buffers of 4 * prefetch_value_count values, filled
 * ahead of the caller by POSIX asynchronous I/O. Null when the file cannot be
 * opened or the value type and size are not supported. */
QUARVEL_EXPORT AsyncFileHandle* asyncio_file_open(const char* path, uint64_t file_pos, uint8_t value_size,
                                                  uint8_t value_type, uint64_t prefetch_value_count);
QUARVEL_EXPORT int asyncio_file_read(AsyncFileHandle* handle, uint64_t file_pos, uint64_t data_value_count,
                                     float* dst);
QUARVEL_EXPORT void asyncio_file_close(AsyncFileHandle* handle);

/* Synchronous reader: reads at the given byte position, no position kept. */
QUARVEL_EXPORT SyncFileHandle* io_file_open(const char* path, uint8_t value_size, uint8_t value_type);
QUARVEL_EXPORT int io_file_read(SyncFileHandle* handle, uint64_t file_pos, uint64_t data_value_count,
                                float* dst);
QUARVEL_EXPORT void io_file_close(SyncFileHandle* handle);

/* Stored values to floats with full scale 1.0. */
QUARVEL_EXPORT void _int8_to_float(const void* src, float* dst, uint64_t count);
QUARVEL_EXPORT void _uint8_to_float(const void* src, float* dst, uint64_t count);
QUARVEL_EXPORT void _short_to_float(const void* src, float* dst, uint64_t count);
QUARVEL_EXPORT void _convert_24bit_to_float(const void* src, float* dst, uint64_t count);
QUARVEL_EXPORT void _convert_32bit_to_float(const void* src, float* dst, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif

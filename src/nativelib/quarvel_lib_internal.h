/* Layout of the reader handles. Callers treat the handles as opaque; the library
 * and its tests (which look at the prefetch buffers) use these definitions. */
#ifndef QUARVEL_LIB_INTERNAL_H
#define QUARVEL_LIB_INTERNAL_H

#include <aio.h>
#include <stdint.h>

#include "quarvel_lib_api.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SyncFileHandle {
    int fd;
    uint8_t nValueSize;
    uint8_t nValueType;
    uint8_t* pBuffer;         /* raw bytes of one piece of a read; grows, never shrinks */
    uint64_t nBufferCapacity; /* bytes allocated in pBuffer */
};

typedef struct ReadBuffer {
    uint8_t bPending;   /* a request into this buffer is in flight */
    uint8_t bValid;     /* holds nBytesRead bytes of the file from nFilePos */
    int32_t nSequence;  /* fill number: the higher one was requested later */
    int64_t nBytesRead; /* always a whole number of values */
    uint64_t nFilePos;
    uint8_t* pData;
} ReadBuffer;

struct AsyncFileHandle {
    int fd;
    uint8_t nValueSize;
    uint8_t nValueType;
    struct aiocb aioControl; /* shared by both buffers: one request in flight at most */
    int32_t nNextSequence;
    int64_t nFileSize;
    int64_t nBufferSize; /* bytes per buffer, a whole number of values */
    ReadBuffer buffers[2];
    uint64_t nRequestCount; /* requests issued so far, for tests and diagnostics */
};

#ifdef __cplusplus
}
#endif

#endif

/* glibc's <complex.h> gives CMPLX to GCC only; clang has the same builtin. Included
   ahead of the native library's sources in the fuzz build. */
#ifndef CMPLX
#define CMPLX(x, y) __builtin_complex((double)(x), (double)(y))
#endif

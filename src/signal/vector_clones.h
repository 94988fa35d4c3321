#pragma once
// BRELLIX_VECTOR_CLONES before a function with a hot loop builds it twice, for AVX2
// and for the baseline processor, and picks the one the machine runs at start.
// AVX2 does not bring FMA, so an AVX2 copy rounds every step exactly as the
// baseline one does. The clones' resolver runs before ThreadSanitizer is set up:
// none in such builds.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define BRELLIX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BRELLIX_VECTOR_CLONES
#endif

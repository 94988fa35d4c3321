#pragma once
// BRELLIX_VECTOR_CLONES before a function with a hot loop builds it twice, for AVX2
// and for the baseline processor, and picks the one the machine runs at start;
// BRELLIX_HAS_VECTOR_CLONES says whether such copies are built, for code that
// chooses between hand-written AVX2 and plain loops itself. AVX2 does not bring
// FMA, so an AVX2 copy rounds every step exactly as the baseline one does. The
// clones' resolver runs before ThreadSanitizer is set up: none in such builds.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define BRELLIX_HAS_VECTOR_CLONES 1
#define BRELLIX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BRELLIX_HAS_VECTOR_CLONES 0
#define BRELLIX_VECTOR_CLONES
#endif

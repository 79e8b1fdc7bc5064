// Marks a loop function for a second, AVX2 copy that the loader picks when the processor has it (the same results
// either way): the compiler vectorises each copy for its instruction set.
#pragma once

// Not under ThreadSanitizer: it instruments the copies' resolver, which the loader runs before the sanitizer's runtime
// is up, and every program linking the plot would crash at start.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
 #define ONDREL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
 #define ONDREL_VECTOR_CLONES
#endif

// Whether the processor has 256-bit integer and float vectors (AVX2). The mixer's
// kernels then use them; they give the same samples as their 128-bit forms, the float
// operations being the same ones in the same order.
#pragma once

namespace host {

inline bool haveWideVectors() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

}  // namespace host

// The pieces of the fast name scan (see tokenhash.h) shared by the scan
// itself and the token tables' lookup of short names, which inlines them.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#define EL_TOKEN_SSE2 1
#include <emmintrin.h>
#endif

namespace elTokenScanDetail {

// The hash from the two CRC lanes.
inline uint32_t finish(uint32_t a, uint32_t b) {
    return uint32_t((((uint64_t(a) << 32) | b) * 0x9E3779B97F4A7C15ull) >> 32);
}

#ifdef EL_TOKEN_SSE2
inline uint32_t crcWordInstruction(uint32_t crc, uint64_t word) {
    // The instruction by its encoding, so that nothing else needs to be built
    // for SSE4.2; it runs only where the processor has it.
    uint64_t c = crc;
    __asm__("crc32q %1, %0" : "+r"(c) : "r"(word));
    return uint32_t(c);
}

// The bytes of a text up to its NUL, when a whole block read could cross
// into the next page.
__attribute__((noinline)) inline void loadBlockNearPageEnd(const char* p, __m128i& lo, __m128i& hi) {
    alignas(16) unsigned char bytes[32] = {};
    for (int i = 0; i < 32 && (bytes[i] = static_cast<unsigned char>(p[i])) != 0; ++i) {
    }
    lo = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    hi = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16));
}

// Thirty-two bytes from p, of which those up to and including the first NUL
// are the text's: read whole when that cannot cross into the next page
// (where the bytes past the NUL, never used, might not be mapped), else byte
// by byte up to the NUL. The text's own bounds are not known before the NUL
// is found, so this read is not address-checked, and neither are the
// functions it is inlined into (they are marked so).
__attribute__((always_inline, no_sanitize("address"))) inline void loadBlock(const char* p, __m128i& lo, __m128i& hi) {
    if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 32) {
        lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        return;
    }
    loadBlockNearPageEnd(p, lo, hi);
}

// Bit i set where byte i of the block is NUL.
inline uint32_t nulBits(__m128i lo, __m128i hi) {
    const __m128i zero = _mm_setzero_si128();
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, zero))) |
           (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, zero))) << 16);
}

// Thirty-two bytes of 0xFF then thirty-two zero bytes: read from byte
// 32 - n, the mask that keeps the first n bytes of a block.
alignas(64) inline constexpr unsigned char kKeepFirst[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Bytes from `used` on become zero (used below 32).
inline void clearFrom(uint32_t used, __m128i& lo, __m128i& hi) {
    const unsigned char* keep = kKeepFirst + 32 - used;
    lo = _mm_and_si128(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep)));
    hi = _mm_and_si128(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + 16)));
}

template <bool Lower, bool Map>
inline __m128i foldChunk(__m128i v, char separator) {
    if (Lower) {
        // Signed compares: bytes of 0x80 and above are negative and never capitals.
        const __m128i capital =
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('Z' + 1), v));
        v = _mm_or_si128(v, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
    }
    if (Map) {
        const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
        v = _mm_or_si128(_mm_andnot_si128(slash, v), _mm_and_si128(slash, _mm_set1_epi8(separator)));
    }
    return v;
}

inline uint64_t lowWord(__m128i v) { return uint64_t(_mm_cvtsi128_si64(v)); }
inline uint64_t highWord(__m128i v) { return uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))); }
#endif

}  // namespace elTokenScanDetail

#include "engine/core/names/tokenhash.h"

#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#define EL_TOKEN_SSE2 1
#include <emmintrin.h>
#endif

namespace {

struct CrcTable {
    uint32_t t[256];
    CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[i] = c;
        }
    }
};

const CrcTable& crcTable() {
    static const CrcTable table;
    return table;
}

inline uint32_t crcWordTable(uint32_t crc, uint64_t word) {
    const uint32_t* t = crcTable().t;
    for (int i = 0; i < 8; ++i) {
        crc = t[(crc ^ uint32_t(word)) & 0xFF] ^ (crc >> 8);
        word >>= 8;
    }
    return crc;
}

#ifdef EL_TOKEN_SSE2
inline uint32_t crcWordInstruction(uint32_t crc, uint64_t word) {
    // The instruction by its encoding, so that nothing else of this file needs
    // to be built for SSE4.2; it runs only where the processor has it.
    uint64_t c = crc;
    __asm__("crc32q %1, %0" : "+r"(c) : "r"(word));
    return uint32_t(c);
}

bool detectCrcInstruction() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2");
}
#endif

// CRC is linear: names that differ in a few bits (digits, say) would differ
// in a few hash bits only, and crowd the index's low bits. A multiplication
// spreads every bit over the high half, which becomes the hash.
inline uint32_t finish(uint32_t crc) { return uint32_t((uint64_t(crc) * 0x9E3779B97F4A7C15ull) >> 32); }

inline unsigned char foldByte(unsigned char c, const elTokenFold& fold) {
    if (fold.lower && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (fold.mapBackslash && c == '\\') c = static_cast<unsigned char>(fold.separator);
    return c;
}

inline uint64_t load64(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

#ifdef EL_TOKEN_SSE2
// Sixteen bytes from p, of which those up to and including the first NUL are
// the text's: read whole when that cannot cross into the next page (where the
// bytes past the NUL, never used, might not be mapped), else byte by byte up
// to the NUL. The text's own bounds are not known before the NUL is found,
// hence no address checks here.
__attribute__((no_sanitize("address"))) inline __m128i loadChunk(const char* p) {
    if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    alignas(16) unsigned char bytes[16] = {};
    for (int i = 0; i < 16 && (bytes[i] = static_cast<unsigned char>(p[i])) != 0; ++i) {
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

alignas(16) const unsigned char kKeepBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
                                                  0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

template <bool Instruction, bool Lower, bool Map>
__attribute__((no_sanitize("address"))) elTokenScan scanSse2(const char* text, const elTokenFold& fold,
                                                             elTokenFolded* folded) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i belowA = _mm_set1_epi8('A' - 1), aboveZ = _mm_set1_epi8('Z' + 1);
    const __m128i lowerBit = _mm_set1_epi8(0x20);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i separator = _mm_set1_epi8(fold.separator);
    alignas(16) unsigned char spill[16];
    unsigned char* keep = folded ? folded->bytes : nullptr;
    uint32_t crc = 0;
    uint32_t length = 0;
    for (;;) {
        __m128i v = loadChunk(text + length);
        const uint32_t nul = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        uint32_t used = 16;  // bytes of this chunk that belong to the text
        if (nul) {
            used = uint32_t(__builtin_ctz(nul));
            // Bytes from the NUL on become zero.
            v = _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepBytes + 16 - used)));
        }
        if (Lower) {
            // Signed compares: bytes of 0x80 and above are negative and never capitals.
            const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(v, belowA), _mm_cmpgt_epi8(aboveZ, v));
            v = _mm_or_si128(v, _mm_and_si128(capital, lowerBit));
        }
        if (Map) {
            const __m128i slash = _mm_cmpeq_epi8(v, backslash);
            v = _mm_or_si128(_mm_andnot_si128(slash, v), _mm_and_si128(slash, separator));
        }
        unsigned char* out = spill;
        if (keep) {
            if (length + 16 <= kTokenKeptBytes)
                out = keep + length;
            else
                keep = nullptr;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(out), v);
        const uint64_t w0 = uint64_t(_mm_cvtsi128_si64(v));
        const uint64_t w1 = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
        if (used > 0) crc = Instruction ? crcWordInstruction(crc, w0) : crcWordTable(crc, w0);
        if (used > 8) crc = Instruction ? crcWordInstruction(crc, w1) : crcWordTable(crc, w1);
        length += used;
        if (used < 16) break;
    }
    // The length as one last word.
    crc = Instruction ? crcWordInstruction(crc, length) : crcWordTable(crc, length);
    if (folded) folded->kept = keep != nullptr;
    return elTokenScan{finish(crc), length};
}

template <bool Instruction>
elTokenScanFunction pickSse2(const elTokenFold& fold) {
    const bool map = fold.mapBackslash && fold.separator != '\\';
    if (fold.lower) return map ? scanSse2<Instruction, true, true> : scanSse2<Instruction, true, false>;
    return map ? scanSse2<Instruction, false, true> : scanSse2<Instruction, false, false>;
}
#endif

}  // namespace

uint32_t elTokenCrcWordPortable(uint32_t crc, uint64_t word) { return crcWordTable(crc, word); }

bool elTokenCrcHardware() {
#ifdef EL_TOKEN_SSE2
    static const bool has = detectCrcInstruction();
    return has;
#else
    return false;
#endif
}

elTokenScan elTokenScanTextPortable(const char* text, const elTokenFold& fold, elTokenFolded* folded) {
    uint32_t crc = 0;
    uint32_t length = 0;
    bool keep = folded != nullptr;
    uint64_t word = 0;
    for (;; ++length) {
        const unsigned char c = foldByte(static_cast<unsigned char>(text[length]), fold);
        if (keep) {
            if (length + 16 <= kTokenKeptBytes || (length % 16) != 0)
                folded->bytes[length] = c;
            else
                keep = false;
        }
        if (c == 0) break;
        word |= uint64_t(c) << (8 * (length % 8));
        if (length % 8 == 7) {
            crc = crcWordTable(crc, word);
            word = 0;
        }
    }
    if (length % 8 != 0) crc = crcWordTable(crc, word);
    if (keep)
        for (uint32_t i = length + 1; i % 16 != 0; ++i) folded->bytes[i] = 0;
    crc = crcWordTable(crc, length);
    if (folded) folded->kept = keep;
    return elTokenScan{finish(crc), length};
}

elTokenScanFunction elTokenScanFor(const elTokenFold& fold) {
#ifdef EL_TOKEN_SSE2
    return elTokenCrcHardware() ? pickSse2<true>(fold) : pickSse2<false>(fold);
#else
    (void)fold;
    return elTokenScanTextPortable;
#endif
}

elTokenScan elTokenScanText(const char* text, const elTokenFold& fold, elTokenFolded* folded) {
    return elTokenScanFor(fold)(text, fold, folded);
}

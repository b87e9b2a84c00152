/*
 * Normalises and hashes a name in one pass, by two paths that must give the same words: a portable
 * loop that folds byte by byte into zero-padded 32-byte blocks, and a templated SSE2 loop that
 * folds 32 bytes at a time with the shared scan pieces. Each block's low 16 bytes go to CRC lane A
 * and its high 16 bytes to lane B, and finish combines the lanes. elTokenScanFor picks the path
 * and CRC variant once; elTokenScanText picks again on every call.
 */
#include "engine/core/names/tokenhash.h"

#include <cstring>

#include "engine/core/names/tokenscan.h"

namespace {

namespace scanParts = elTokenScanDetail;

// Table-driven CRC-32C, least significant bit first: entry i is byte value i put through eight
// shift steps, so one lookup advances the CRC by a whole byte.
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

// Built on first use; a function-local static is initialised only once, even under concurrent
// first calls.
const CrcTable& crcTable() {
    static const CrcTable table;
    return table;
}

// Takes the word's bytes lowest first, which for a little-endian load is the text's order, so this
// matches the crc32q instruction on the same word.
inline uint32_t crcWordTable(uint32_t crc, uint64_t word) {
    const uint32_t* t = crcTable().t;
    for (int i = 0; i < 8; ++i) {
        crc = t[(crc ^ uint32_t(word)) & 0xFF] ^ (crc >> 8);
        word >>= 8;
    }
    return crc;
}

#ifdef EL_TOKEN_SSE2
bool detectCrcInstruction() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2");
}
#endif

// Byte-wise twin of foldChunk; a NUL stays a NUL, so the caller can still see where the text ends.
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
// Each pass loads a 32-byte block, zeroes it from the NUL on, folds it and feeds it to the lanes;
// the loop ends on the first block that holds the NUL. A text of exactly 32 bytes therefore also
// hashes a second, all-zero block, as the padding rule requires.
template <bool Instruction, bool Lower, bool Map>
__attribute__((no_sanitize("address"))) elTokenScan scanSse2(const char* text, const elTokenFold& fold,
                                                             elTokenFolded* folded) {
    alignas(16) unsigned char spill[32];
    unsigned char* keep = folded ? folded->bytes : nullptr;
    uint32_t a = 0, b = 0;
    uint32_t length = 0;
    for (;;) {
        __m128i lo, hi;
        scanParts::loadBlock(text + length, lo, hi);
        const uint32_t nul = scanParts::nulBits(lo, hi);
        uint32_t used = 32;  // bytes of this block that belong to the text
        if (nul) {
            used = uint32_t(__builtin_ctz(nul));
            scanParts::clearFrom(used, lo, hi);
        }
        lo = scanParts::foldChunk<Lower, Map>(lo, fold.separator);
        hi = scanParts::foldChunk<Lower, Map>(hi, fold.separator);
        unsigned char* out = spill;
        // Once the text outgrows folded->bytes, keeping stops for good and later blocks go to
        // spill, so kept ends false.
        if (keep) {
            if (length + 32 <= kTokenKeptBytes)
                out = keep + length;
            else
                keep = nullptr;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(out), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 16), hi);
        if (Instruction) {
            a = scanParts::crcWordInstruction(scanParts::crcWordInstruction(a, scanParts::lowWord(lo)), scanParts::highWord(lo));
            b = scanParts::crcWordInstruction(scanParts::crcWordInstruction(b, scanParts::lowWord(hi)), scanParts::highWord(hi));
        } else {
            a = crcWordTable(crcWordTable(a, scanParts::lowWord(lo)), scanParts::highWord(lo));
            b = crcWordTable(crcWordTable(b, scanParts::lowWord(hi)), scanParts::highWord(hi));
        }
        length += used;
        if (used < 32) break;
    }
    if (folded) folded->kept = keep != nullptr;
    return elTokenScan{scanParts::finish(a, b), length};
}

template <bool Instruction>
elTokenScanFunction pickSse2(const elTokenFold& fold) {
    // Mapping a backslash onto a backslash changes nothing, so that case takes the variant without
    // the mapping step.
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

// Reads the text only up to its NUL; the zero-initialised block supplies the padding, so the words
// hashed are those of the SSE2 path.
elTokenScan elTokenScanTextPortable(const char* text, const elTokenFold& fold, elTokenFolded* folded) {
    uint32_t a = 0, b = 0;
    uint32_t length = 0;
    bool keep = folded != nullptr;
    for (bool ended = false; !ended;) {
        // One block of 32 normalised bytes, zero from the NUL on.
        unsigned char block[32] = {};
        for (uint32_t i = 0; i < 32 && !ended; ++i) {
            block[i] = foldByte(static_cast<unsigned char>(text[length + i]), fold);
            ended = block[i] == 0;
        }
        if (keep) {
            if (length + 32 <= kTokenKeptBytes)
                std::memcpy(folded->bytes + length, block, 32);
            else
                keep = false;
        }
        a = crcWordTable(crcWordTable(a, load64(block)), load64(block + 8));
        b = crcWordTable(crcWordTable(b, load64(block + 16)), load64(block + 24));
        uint32_t used = 0;
        while (used < 32 && block[used] != 0) ++used;
        length += used;
    }
    if (folded) folded->kept = keep;
    return elTokenScan{scanParts::finish(a, b), length};
}

elTokenScanFunction elTokenScanFor(const elTokenFold& fold) { return elTokenScanFor(fold, elTokenCrcHardware()); }

// Even with crcInstruction true, a processor without SSE4.2 gets the table-driven CRC.
elTokenScanFunction elTokenScanFor(const elTokenFold& fold, bool crcInstruction) {
#ifdef EL_TOKEN_SSE2
    return crcInstruction && elTokenCrcHardware() ? pickSse2<true>(fold) : pickSse2<false>(fold);
#else
    (void)fold;
    (void)crcInstruction;
    return elTokenScanTextPortable;
#endif
}

elTokenScan elTokenScanText(const char* text, const elTokenFold& fold, elTokenFolded* folded) {
    return elTokenScanFor(fold)(text, fold, folded);
}

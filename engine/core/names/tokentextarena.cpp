/*
 * Implements the text arena. Block headers live in the byte array itself and are read and written
 * byte by byte in little-endian order, while two bitmaps beside it mark where free blocks start.
 * store walks those starts in address order for a first fit and splits the block it takes; release
 * merges a freed block with its free neighbours. Each split or merge rewrites the back field of
 * the block that follows, so the chain of headers stays walkable in both directions.
 */
#include "engine/core/names/tokentextarena.h"

#include <cstring>

elTokenTextArena::elTokenTextArena()
{
    std::memset(m_bytes, 0, sizeof(m_bytes));
    std::memset(m_freeStarts, 0, sizeof(m_freeStarts));
    std::memset(m_freeWords, 0, sizeof(m_freeWords));
    // Offset 0: a permanent used granule, so no stored text ever has offset 0.
    writeHeader(0, kUsedBit | 1u);
    // The rest: one free last block whose back link is the first block.
    const uint32_t rest = kSize / kGranule - 1;
    // 16384 granules less the permanent one leaves 16383, which fits the 15-bit size field; a back
    // field of 1 points at offset 0.
    writeHeader(kGranule, kLastBit | (1u << kBackShift) | rest);
    markFree(kGranule);
}

void elTokenTextArena::markFree(uint32_t offset)
{
    // Granule g is bit g%64 of word g/64, and that word's summary bit is bit (g/64)%64 of summary
    // word g/4096. For example, offset 8 is granule 1: bit 1 of word 0, and summary bit 0 of
    // summary word 0.
    const uint32_t g = offset / kGranule;
    m_freeStarts[g / 64] |= uint64_t(1) << (g % 64);
    m_freeWords[g / 4096] |= uint64_t(1) << ((g / 64) % 64);
}

void elTokenTextArena::markUsed(uint32_t offset)
{
    const uint32_t g = offset / kGranule;
    uint64_t& word = m_freeStarts[g / 64];
    word &= ~(uint64_t(1) << (g % 64));
    if (word == 0)
        m_freeWords[g / 4096] &= ~(uint64_t(1) << ((g / 64) % 64));
}

uint32_t elTokenTextArena::nextFree(uint32_t from) const
{
    if (from >= kGranules)
        return kGranules;
    uint32_t w = from / 64;
    const uint64_t here = m_freeStarts[w] & (~uint64_t(0) << (from % 64));
    if (here != 0)
        return w * 64 + uint32_t(__builtin_ctzll(here));
    ++w;
    // Whole empty words are skipped through the summary bits; in the first summary word, the bits
    // of words before w are masked off.
    for (uint32_t s = w / 64; s < kWords / 64; ++s) {
        uint64_t bits = m_freeWords[s];
        if (s == w / 64)
            bits &= (w % 64) ? (~uint64_t(0) << (w % 64)) : ~uint64_t(0);
        if (bits != 0) {
            const uint32_t word = s * 64 + uint32_t(__builtin_ctzll(bits));
            return word * 64 + uint32_t(__builtin_ctzll(m_freeStarts[word]));
        }
    }
    return kGranules;
}

elTokenTextArena& elTokenTextArena::instance()
{
    static elTokenTextArena* arena = new elTokenTextArena();
    return *arena;
}

uint32_t elTokenTextArena::header(uint32_t offset) const
{
    const unsigned char* p = m_bytes + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void elTokenTextArena::writeHeader(uint32_t offset, uint32_t value)
{
    unsigned char* p = m_bytes + offset;
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

const char* elTokenTextArena::text(uint32_t offset) const
{
    if (offset == 0 || offset >= kSize)
        return "";
    return reinterpret_cast<const char*>(m_bytes + offset + 4);
}

void elTokenTextArena::store(const char* text, uint32_t& destination)
{
    destination = 0;
    if (!text || !text[0])
        return;
    const size_t length = std::strlen(text);
    if (length > kSize)
        return;
    // Header, text and NUL are rounded up to granules: "abc" needs 3+5 = 8 bytes, one granule;
    // "abcd" needs 9 bytes, two granules.
    const uint32_t needed = static_cast<uint32_t>((length + 5 + kGranule - 1) / kGranule);

    // First fit over the free blocks in address order.
    for (uint32_t g = nextFree(0); g < kGranules; g = nextFree(g + 1)) {
        const uint32_t offset = g * kGranule;
        const uint32_t h = header(offset);
        const uint32_t size = blockGranules(h);
        if (size < needed)
            continue;
        markUsed(offset);
        // The used part keeps the old back field; the remainder takes the last flag, back = needed
        // and a free-start bit. In a fresh arena "abcd" gets offset 8, which leaves 16381 free
        // granules at offset 24.
        if (size > needed) {
            const uint32_t restOffset = offset + needed * kGranule;
            const uint32_t rest = size - needed;
            writeHeader(offset, kUsedBit | (h & (kSizeMask << kBackShift)) | needed);
            writeHeader(restOffset, (h & kLastBit) | (needed << kBackShift) | rest);
            markFree(restOffset);
            if (!isLast(h)) {
                const uint32_t after = restOffset + rest * kGranule;
                const uint32_t ah = header(after);
                writeHeader(after, (ah & ~(kSizeMask << kBackShift)) | (rest << kBackShift));
            }
        } else {
            writeHeader(offset, h | kUsedBit);
        }
        std::memcpy(m_bytes + offset + 4, text, length + 1);
        destination = offset;
        return;
    }
}

void elTokenTextArena::release(uint32_t& destination)
{
    const uint32_t offset = destination;
    if (offset == 0 || offset >= kSize)
        return;
    uint32_t start = offset;
    uint32_t h = header(offset) & ~kUsedBit;
    uint32_t size = blockGranules(h);
    bool last = isLast(h);

    // Absorb a free block after it.
    if (!last) {
        const uint32_t next = offset + size * kGranule;
        const uint32_t nh = header(next);
        // An absorbed free block stops being a block start, so its bit is cleared, and its last
        // flag passes to the merged block.
        if (!isUsed(nh)) {
            markUsed(next);
            size += blockGranules(nh);
            last = isLast(nh);
        }
    }
    // Merge into a free block before it (the permanent first block never is).
    uint32_t back = backGranules(h);
    const uint32_t prevOffset = offset - back * kGranule;
    // A backward merge leaves the earlier block's start bit and back field in place. For example,
    // free 2 granules at 8, the released 2 at 24 and free 5 at 40 become one free block of 9
    // granules at 8 with back 1, and the block at 80 (if any) gets back 9.
    if (offset != 0 && back != 0) {
        const uint32_t ph = header(prevOffset);
        if (!isUsed(ph)) {
            start = prevOffset;
            size += blockGranules(ph);
            back = backGranules(ph);
        }
    }
    if (start == offset)
        markFree(offset);
    writeHeader(start, (last ? kLastBit : 0u) | (back << kBackShift) | size);
    if (!last) {
        const uint32_t after = start + size * kGranule;
        const uint32_t ah = header(after);
        writeHeader(after, (ah & ~(kSizeMask << kBackShift)) | (size << kBackShift));
    }
    // Zeroing the caller's offset makes a repeated release a no-op.
    destination = 0;
}

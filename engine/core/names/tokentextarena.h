// The one fixed arena in which every token table keeps its texts.
//
// 128 KB divided into blocks of 8-byte granules. Each block starts with a
// 32-bit little-endian header: bits 0-14 its size in granules (header
// included), bits 15-29 the size of the block before it, bit 30 set on the
// last block, bit 31 set while in use. A used block holds its text from byte
// 4 on, ended by a NUL. The block at offset 0 is a permanent used granule,
// so offset 0 means "no text" and reads as the empty string. Texts are placed
// first fit and freed blocks merge with free neighbours.
//
// Beside the bytes, a bitmap marks the granule at which each free block
// starts, so first fit visits the free blocks in address order without
// walking the used ones: the same block is chosen as by a walk from offset 0.
#pragma once

#include <cstdint>

class elTokenTextArena {
public:
    static constexpr uint32_t kSize = 131072;
    static constexpr uint32_t kGranule = 8;

    static constexpr uint32_t kSizeMask = 0x7FFF;
    static constexpr uint32_t kBackShift = 15;
    static constexpr uint32_t kLastBit = 0x40000000u;
    static constexpr uint32_t kUsedBit = 0x80000000u;

    elTokenTextArena();
    elTokenTextArena(const elTokenTextArena&) = delete;
    elTokenTextArena& operator=(const elTokenTextArena&) = delete;

    // The arena shared by all token tables, made on first use and never freed.
    static elTokenTextArena& instance();

    // Stores a copy of text and writes its block offset to destination; an
    // empty text, or one for which no free block is large enough, writes 0.
    void store(const char* text, uint32_t& destination);

    // Frees the block at destination's offset and sets destination to 0;
    // offset 0 is ignored.
    void release(uint32_t& destination);

    // The text stored at offset (the empty string for 0).
    const char* text(uint32_t offset) const;
    // The same for an offset known to hold a stored text (not 0), without
    // the test: for lookups over live entries. Reading up to 32 bytes from
    // any byte of a stored text stays within this object.
    const char* storedText(uint32_t offset) const { return reinterpret_cast<const char*>(m_bytes + offset + 4); }

    // Raw access to one block header, for checks and statistics.
    uint32_t header(uint32_t offset) const;

    static uint32_t blockGranules(uint32_t header) { return header & kSizeMask; }
    static uint32_t backGranules(uint32_t header) { return (header >> kBackShift) & kSizeMask; }
    static bool isLast(uint32_t header) { return (header & kLastBit) != 0; }
    static bool isUsed(uint32_t header) { return (header & kUsedBit) != 0; }

private:
    static constexpr uint32_t kGranules = kSize / kGranule;
    static constexpr uint32_t kWords = kGranules / 64;

    void writeHeader(uint32_t offset, uint32_t value);
    void markFree(uint32_t offset);
    void markUsed(uint32_t offset);
    // The first granule at or after `from` that starts a free block, or
    // kGranules when there is none.
    uint32_t nextFree(uint32_t from) const;

    // One bit per granule, set where a free block starts; one summary bit per
    // word, set while that word has any bit set.
    uint64_t m_freeStarts[kWords];
    uint64_t m_freeWords[kWords / 64];

    // Past the arena, room for whole 32-byte reads of its last text (the
    // lookups compare texts 32 bytes at a time); never written.
    static constexpr uint32_t kReadSlack = 32;
    alignas(16) unsigned char m_bytes[kSize + kReadSlack];
};

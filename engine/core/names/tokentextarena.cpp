#include "engine/core/names/tokentextarena.h"

#include <cstring>

elTokenTextArena::elTokenTextArena()
{
    std::memset(m_bytes, 0, sizeof(m_bytes));
    // Offset 0: a permanent used granule, so no stored text ever has offset 0.
    writeHeader(0, kUsedBit | 1u);
    // The rest: one free last block whose back link is the first block.
    const uint32_t rest = kSize / kGranule - 1;
    writeHeader(kGranule, kLastBit | (1u << kBackShift) | rest);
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
    const uint32_t needed = static_cast<uint32_t>((length + 5 + kGranule - 1) / kGranule);

    uint32_t offset = 0;
    for (;;) {
        const uint32_t h = header(offset);
        const uint32_t size = blockGranules(h);
        if (!isUsed(h) && size >= needed) {
            if (size > needed) {
                const uint32_t restOffset = offset + needed * kGranule;
                const uint32_t rest = size - needed;
                writeHeader(offset, kUsedBit | (h & (kSizeMask << kBackShift)) | needed);
                writeHeader(restOffset, (h & kLastBit) | (needed << kBackShift) | rest);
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
        if (isLast(h) || size == 0)
            return;
        offset += size * kGranule;
        if (offset >= kSize)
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
        if (!isUsed(nh)) {
            size += blockGranules(nh);
            last = isLast(nh);
        }
    }
    // Merge into a free block before it (the permanent first block never is).
    uint32_t back = backGranules(h);
    const uint32_t prevOffset = offset - back * kGranule;
    if (offset != 0 && back != 0) {
        const uint32_t ph = header(prevOffset);
        if (!isUsed(ph)) {
            start = prevOffset;
            size += blockGranules(ph);
            back = backGranules(ph);
        }
    }
    writeHeader(start, (last ? kLastBit : 0u) | (back << kBackShift) | size);
    if (!last) {
        const uint32_t after = start + size * kGranule;
        const uint32_t ah = header(after);
        writeHeader(after, (ah & ~(kSizeMask << kBackShift)) | (size << kBackShift));
    }
    destination = 0;
}

// Reader of "batchTextures.brres" texture sets: entries naming DDS files in
// one data block, decoded with every range checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kTextureSetMagic = 0x54424154u;  // "TABT"
inline constexpr uint32_t kTextureSetVersion = 4;
inline constexpr uint32_t kTextureSetHeaderBytes = 28;
inline constexpr uint32_t kTextureSetEntryBytes = 24;

struct wsTextureSetEntry {
    std::string name;
    uint32_t dataOffset = 0;  // inside the data block
    uint32_t dataSize = 0;
    uint32_t width = 0, height = 0;
    uint32_t kind = 0;  // 2 blended, 1 alpha-tested
};

struct wsTextureSetFileData {
    std::vector<wsTextureSetEntry> entries;
    std::vector<uint8_t> dataBlock;
};

// Only the header: magic and version; false for a short buffer.
bool wsCheckTextureSetHeader(const uint8_t* data, size_t size, std::string* error);
// The header, n entries, the name block and the data block must all lie in
// the file; each name inside the name block and terminated, each DDS range
// inside the data block.
bool wsReadTextureSetFile(const uint8_t* data, size_t size, wsTextureSetFileData& out, std::string* error);

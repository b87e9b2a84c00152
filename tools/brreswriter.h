// Writer of "batchTextures.brres" texture sets, for tests and the sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct brresWriterTexture {
    std::string name;
    uint32_t width = 1, height = 1;
    uint32_t kind = 0;  // 2 blended, 1 alpha-tested
    std::vector<uint8_t> dds;  // the whole DDS file
};

struct brresWriterFile {
    uint32_t magic = 0x54424154u;
    uint32_t version = 4;
    std::vector<brresWriterTexture> textures;
};

std::vector<uint8_t> writeBrresFile(const brresWriterFile& file);

// A DDS file (A8R8G8B8) of `width` x `height` from R, G, B, A bytes.
std::vector<uint8_t> ddsFromRgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
// A DDS file of one colour, or of a two-colour checker when `checker`.
std::vector<uint8_t> ddsSolid(uint32_t width, uint32_t height, uint32_t rgba, bool checker = false);

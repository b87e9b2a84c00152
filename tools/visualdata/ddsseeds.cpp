#include "tools/visualdata/ddsseeds.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/host/gpu/image.h"

namespace {

// A 4 x 4 block of red and blue stripes: the two end colours (RGB 5:6:5) and
// two index bits per pixel.
const std::vector<uint8_t> kColourBlock = {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0x1B, 0x1B, 0x1B};
// An opaque alpha block: alpha 255 and 0 at the ends, every pixel on the first.
const std::vector<uint8_t> kAlphaBlock = {0xFF, 0x00, 0, 0, 0, 0, 0, 0};

std::vector<uint8_t> blocks(size_t count, bool alpha) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        if (alpha) out.insert(out.end(), kAlphaBlock.begin(), kAlphaBlock.end());
        out.insert(out.end(), kColourBlock.begin(), kColourBlock.end());
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

bool writeDdsSeeds(const std::string& folder) {
    hostgpu::Image one;
    one.format = hostgpu::FMT_DXT1;
    one.width = one.height = 4;
    one.levels = 1;
    one.levelData = {blocks(1, false)};

    // 8 x 8 with the 4 x 4 and 2 x 2 levels below it (one block each).
    hostgpu::Image mips;
    mips.format = hostgpu::FMT_DXT5;
    mips.width = mips.height = 8;
    mips.levels = 3;
    mips.levelData = {blocks(4, true), blocks(1, true), blocks(1, true)};

    hostgpu::Image cube = one;
    cube.cube = true;
    cube.levelData.assign(6, blocks(1, false));

    return writeFile(folder + "/dxt1_4x4.dds", hostgpu::writeDds(one)) &&
           writeFile(folder + "/dxt5_8x8_mips.dds", hostgpu::writeDds(mips)) &&
           writeFile(folder + "/cube_dxt1_4.dds", hostgpu::writeDds(cube));
}

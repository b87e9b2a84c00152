/*
 * Packs textures into a texture set: a 28-byte header, one 24-byte entry per texture, then all
 * names and then all DDS files, each entry pointing into those two blobs. The helpers make the DDS
 * bytes an entry carries, from RGBA pixels or from a solid or checkered colour.
 */
#include "tools/brreswriter.h"

#include "platform/host/gpu/image.h"
#include "tools/bytewriter.h"

std::vector<uint8_t> writeBrresFile(const brresWriterFile& f) {
    byteWriter names, data;
    // Offsets count from the start of the name blob and of the data blob; names "ab" and "c" get 0
    // and 3, since each name is followed by a zero byte.
    std::vector<uint32_t> nameAt, dataAt;
    for (const brresWriterTexture& t : f.textures) {
        nameAt.push_back(uint32_t(names.size()));
        names.bytes.insert(names.bytes.end(), t.name.begin(), t.name.end());
        names.u8(0);
        dataAt.push_back(uint32_t(data.size()));
        data.bytes.insert(data.bytes.end(), t.dds.begin(), t.dds.end());
    }
    byteWriter w;
    w.u32(f.magic);
    w.u32(0);
    w.u32(f.version);
    w.u32(0);
    w.u32(uint32_t(f.textures.size()));
    w.u32(uint32_t(names.size()));
    w.u32(uint32_t(data.size()));
    for (size_t i = 0; i < f.textures.size(); ++i) {
        const brresWriterTexture& t = f.textures[i];
        w.u32(nameAt[i]);
        w.u32(dataAt[i]);
        w.u32(uint32_t(t.dds.size()));
        w.u32(t.width);
        w.u32(t.height);
        w.u32(t.kind);
    }
    w.bytes.insert(w.bytes.end(), names.bytes.begin(), names.bytes.end());
    w.bytes.insert(w.bytes.end(), data.bytes.begin(), data.bytes.end());
    return w.bytes;
}

std::vector<uint8_t> ddsFromRgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    hostgpu::Image image;
    image.format = hostgpu::FMT_A8R8G8B8;
    image.width = width;
    image.height = height;
    image.levels = 1;
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    // R and B swap places to give the A8R8G8B8 byte order; the loop stops at the shorter buffer,
    // so pixels missing from rgba stay zero.
    for (size_t i = 0; i + 3 < bgra.size() && i + 3 < rgba.size(); i += 4) {
        bgra[i] = rgba[i + 2];
        bgra[i + 1] = rgba[i + 1];
        bgra[i + 2] = rgba[i];
        bgra[i + 3] = rgba[i + 3];
    }
    image.levelData.push_back(bgra);
    return hostgpu::writeDds(image);
}

std::vector<uint8_t> ddsSolid(uint32_t width, uint32_t height, uint32_t rgba, bool checker) {
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The colour is packed as 0xRRGGBBAA; alternate 4 x 4 cells take its inverse with
            // alpha set to 0xFF, so 0xFF000080 alternates with 0x00FFFFFF.
            const uint32_t c = (checker && ((x / 4 + y / 4) & 1)) ? ~rgba | 0xFF : rgba;
            uint8_t* p = &px[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(c >> 24);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    return ddsFromRgba(width, height, px);
}

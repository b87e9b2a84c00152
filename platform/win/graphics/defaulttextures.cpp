/*
 * Builds small built-in texture files in memory on the first call to each function and returns the
 * same bytes on every later call. It makes a 1x1 white TGA, two font textures filled with outlined
 * glyph boxes, and a 24x24 translucent black backing. The last three are encoded as single-level
 * DDS files through encodeBlocks and writeDds.
 */
#include "platform/win/graphics/defaulttextures.h"

#include "platform/host/gpu/image.h"

using namespace hostgpu;

namespace {

// Glyph cells are drawn as outlined boxes: white edges on a transparent cell.
std::vector<uint8_t> glyphCells(uint32_t width, uint32_t height, uint32_t cellW, uint32_t cellH) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // This is the pixel's position within its cell; with 8x8 cells, the outline runs along
            // columns and rows 1 and 6, leaving a one-pixel transparent border.
            const uint32_t cx = x % cellW, cy = y % cellH;
            const bool edge = cx == 1 || cx == cellW - 2 || cy == 1 || cy == cellH - 2;
            const bool inside = cx >= 1 && cx <= cellW - 2 && cy >= 1 && cy <= cellH - 2;
            // edge alone would also mark border pixels in columns 1 and cellW − 2; inside keeps
            // only the box from 1 to cellW − 2.
            if (edge && inside) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    return rgba;
}

std::vector<uint8_t> ddsOf(Format format, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    Image image;
    image.format = format;
    image.width = width;
    image.height = height;
    image.levels = 1;
    image.levelData.push_back(encodeBlocks(format, rgba.data(), width, height));
    return writeDds(image);
}

}  // namespace

const std::vector<uint8_t>& blankTextureFile() {
    static const std::vector<uint8_t> file = [] {
        const uint8_t white[3] = {255, 255, 255};
        return writeTga(1, 1, 24, white);
    }();
    return file;
}

const std::vector<uint8_t>& debugFontFile() {
    // 8 × 1032 is a single column of 129 cells of 8 × 8.
    static const std::vector<uint8_t> file = ddsOf(FMT_DXT5, 8, 1032, glyphCells(8, 1032, 8, 8));
    return file;
}

const std::vector<uint8_t>& largeDebugFontFile() {
    // 512 × 198 holds 32 columns and 9 rows of 16 × 22 cells.
    static const std::vector<uint8_t> file = ddsOf(FMT_DXT3, 512, 198, glyphCells(512, 198, 16, 22));
    return file;
}

const std::vector<uint8_t>& debugBackingFile() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgba(24 * 24 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
            // An alpha of 160 out of 255 over black, about 63 percent opaque.
            rgba[i + 3] = 160;
        }
        return ddsOf(FMT_DXT5, 24, 24, rgba);
    }();
    return file;
}

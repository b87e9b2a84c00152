/*
 * Narrows a rectangle to the current tile of a tiled capture, measured either against the game
 * area or against a fixed 1280 × 720 space. It does nothing unless a tile index and a positive
 * tile count are set.
 */
#include "platform/win/graphics/device/capturetile.h"

#include "platform/win/graphics/renderdevice/renderdevice.h"

bool captureTileActive(const wsRenderDevice& rd) { return rd.captureTileIndex >= 0 && rd.captureTileCount > 0; }

namespace {

void narrow(const wsRenderDevice& rd, float areaW, float areaH, float& height, float& width, float& left, float& right, float& top,
            float& bottom) {
    if (!captureTileActive(rd)) return;
    const int32_t n = rd.captureTileCount;
    // Tiles run row by row: with 4 tiles per side, tile 6 is row 1, column 2, and over a 1280-wide
    // area spans x 640 to 960.
    const int32_t row = rd.captureTileIndex / n, column = rd.captureTileIndex % n;
    const float fn = float(n);
    // Width and height are divided by n, while the four edges are replaced outright rather than
    // offset from their incoming values.
    width /= fn;
    height /= fn;
    left = float(column) / fn * areaW;
    right = float(column + 1) / fn * areaW;
    top = float(row) / fn * areaH;
    bottom = float(row + 1) / fn * areaH;
}

}  // namespace

void narrowToCaptureTile(const wsRenderDevice& rd, float& height, float& width, float& left, float& right, float& top, float& bottom) {
    narrow(rd, float(rd.areaWidth), float(rd.areaHeight), height, width, left, right, top, bottom);
}

// The height argument comes before the device here.
void narrowToCaptureTile1280(float& height, const wsRenderDevice& rd, float& width, float& left, float& right, float& top, float& bottom) {
    narrow(rd, 1280.0f, 720.0f, height, width, left, right, top, bottom);
}

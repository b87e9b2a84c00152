// The cube-map capture: six tiled captures around the capture view's camera,
// written as one DDS cube texture (DXT1 with full mip chains).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/math/matrix43.h"
#include "platform/host/gpu/memorytexture.h"
#include "platform/win/core/hostfile.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/capture/capturebmp.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace {

// Stores v little-endian at byte `at` of out.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// "DDS " and the 124-byte header of a six-face cube of width x height.
std::vector<uint8_t> cubeHeader(uint32_t width, uint32_t height, const hostgpu::MemoryTexture* dxt) {
    std::vector<uint8_t> h(128, 0);
    std::memcpy(h.data(), "DDS ", 4);
    put32(h, 4, 124);
    // DDS flags: caps, height, width and pixel format, plus linear size and mip count when the
    // texture is DXT1.
    put32(h, 8, 0x1007u | (dxt ? 0x80000u | 0x20000u : 0u));
    put32(h, 12, height);
    put32(h, 16, width);
    if (dxt) {
        // Top-level size in 4 x 4 blocks of 8 bytes: 1000 x 600 gives 250 x 150 x 8 = 300000.
        put32(h, 20, (width + 3) / 4 * ((height + 3) / 4) * 8);
        put32(h, 28, dxt->levelCount());
    }
    put32(h, 76, 32);
    if (dxt) {
        put32(h, 80, 4);
        std::memcpy(&h[84], "DXT1", 4);
    } else {
        // Without DXT1, the pixels are 32-bit with alpha and A8R8G8B8 channel masks.
        put32(h, 80, 0x41);
        put32(h, 88, 32);
        put32(h, 92, 0x00FF0000u);
        put32(h, 96, 0x0000FF00u);
        put32(h, 100, 0x000000FFu);
        put32(h, 104, 0xFF000000u);
    }
    // Caps complex and texture; caps2 marks a cube map with all six faces present.
    put32(h, 108, 0x1008);
    put32(h, 112, 0xFE00);
    return h;
}

bool readWhole(const std::string& name, std::vector<uint8_t>& bytes) {
    wsHostFile file(name.c_str(), wsHostFile::Mode::read);
    // The read length is 32-bit, so larger files are refused; an empty file counts as read.
    if (!file.isOpen() || file.size64() > 0x7FFFFFFEull) return false;
    bytes.resize(size_t(file.size64()));
    return bytes.empty() || file.read(bytes.data(), uint32_t(bytes.size())) == int32_t(bytes.size());
}

}  // namespace

bool wsRenderDevice::captureCubeMap() {
    wsFrameRecord* frame = currentFrame;
    if (!frame || !device) return false;
    // 1. The capture view: the game-area view of the requested player.
    wsRenderView* target = nullptr;
    for (wsRenderView* rv : frame->views)
        if (rv && rv->kind == wsRenderView::kindGameArea && uint32_t(rv->playerIndex) == frame->captureViewTag) {
            target = rv;
            break;
        }
    // strnlen keeps a name that fills the array without a terminator within bounds.
    const std::string name(frame->screenshotName, strnlen(frame->screenshotName, sizeof frame->screenshotName));
    if (!target || name.empty()) return false;
    const elMatrix43 camera = target->camera, previousCamera = target->previousCamera;
    const uint32_t tileWidth = uint32_t(std::lround(target->width > 0.0f ? target->width : 0.0f));
    const uint32_t tileHeight = uint32_t(target->height > 0.0f ? target->height : 0.0f);
    if (tileWidth == 0 || tileHeight == 0) return false;
    // The six captures overwrite both names and the display flag; step 3 puts them back.
    char savedName[sizeof frame->screenshotName];
    std::memcpy(savedName, frame->screenshotName, sizeof savedName);
    char savedViewName[sizeof target->name];
    std::memcpy(savedViewName, target->name, sizeof savedViewName);
    const bool savedDisplayFlag = displayFlag;
    displayFlag = false;
    // The DDS size in step 4 takes each joined face as n tiles per side of tileWidth x tileHeight.
    const int32_t n = captureGridFor(frame->captureTiles > 0 ? int32_t(frame->captureTiles) : 1, tileWidth, tileHeight);

    // 2. The six faces.
    const float halfPi = 1.5707963f;
    bool facesWritten = true;
    // Faces follow kCubeFaceSuffixes. Face 4 keeps the camera's own direction and face 5 turns it
    // by pi about Y.
    for (int face = 0; face < 6; ++face) {
        elMatrix43 rotation;
        switch (face) {
        case 0: rotation.setRotationY(-halfPi); break;
        case 1: rotation.setRotationY(halfPi); break;
        case 2: rotation.setRotationX(halfPi); break;
        case 3: rotation.setRotationX(-halfPi); break;
        case 5: rotation.setRotationY(3.14159265f); break;
        default: break;
        }
        // Camera and previous camera are set equal, so a face has no camera motion between them.
        camera.applyTo(rotation);
        rotation.orthonormalise();
        target->camera = rotation;
        target->previousCamera = rotation;
        const std::string faceName = name + kCubeFaceSuffixes[face];
        // snprintf cuts a face name longer than the buffer and always ends it with a terminator.
        std::snprintf(frame->screenshotName, sizeof frame->screenshotName, "%s", faceName.c_str());
        std::snprintf(target->name, sizeof target->name, "%s", faceName.c_str());
        // captureScreenshot comes first in the expression, so every face is still captured after
        // one fails.
        facesWritten = captureScreenshot(tileWidth, tileHeight) && facesWritten;
    }
    // 3. The view as it was.
    std::memcpy(frame->screenshotName, savedName, sizeof savedName);
    std::memcpy(target->name, savedViewName, sizeof savedViewName);
    target->camera = camera;
    target->previousCamera = previousCamera;
    displayFlag = savedDisplayFlag;

    // 4-5. The DDS file.
    const std::string ddsName = name + ".dds";
    const uint32_t width = tileWidth * uint32_t(n), height = tileHeight * uint32_t(n);
    bool ok = facesWritten;
    // The DDS is made only when all six faces were written.
    elSSP<wsHostFile> dds = ok ? createHostFile(ddsName) : elSSP<wsHostFile>();
    ok = ok && dds.get();
    std::unique_ptr<hostgpu::MemoryTexture> texture;
    if (ok) {
        texture.reset(hostgpu::MemoryTexture::create(width, height, 0, hostgpu::FMT_DXT1));
        // A texture of fewer than two levels is dropped, so the faces are written as uncompressed
        // 32-bit pixels instead.
        if (texture && texture->levelCount() < 2) texture.reset();
        const std::vector<uint8_t> header = cubeHeader(width, height, texture.get());
        ok = dds->write(header.data(), uint32_t(header.size())) == int32_t(header.size());
    }
    std::vector<uint8_t> bytes;
    for (int face = 0; face < 6 && ok; ++face) {
        const std::string faceFile = name + kCubeFaceSuffixes[face] + ".bmp";
        ok = readWhole(faceFile, bytes);
        if (!ok) break;
        if (texture) {
            // Each level is built from the same BMP bytes and appended, so every face carries its
            // full chain in turn.
            for (uint32_t level = 0; level < texture->levelCount() && ok; ++level) {
                std::string error;
                ok = texture->loadLevelFromBmp(level, bytes.data(), bytes.size(), error);
                const std::vector<uint8_t>& blocks = texture->level(level);
                ok = ok && dds->write(blocks.data(), uint32_t(blocks.size())) == int32_t(blocks.size());
            }
        } else {
            // Uncompressed faces copy the pixels after the 54-byte header as they are; a shorter
            // file fails.
            const size_t pixels = size_t(width) * height * 4;
            ok = bytes.size() >= kCaptureBmpHeaderBytes + pixels &&
                 dds->write(bytes.data() + kCaptureBmpHeaderBytes, uint32_t(pixels)) == int32_t(pixels);
        }
    }
    // 6. A failure leaves no DDS file; the face images go in every case.
    if (dds.get()) dds->close();
    // A partly written DDS is deleted.
    if (!ok && dds.get()) deleteCaptureFile(ddsName);
    // The face BMPs go whether or not the DDS was written.
    for (const char* suffix : kCubeFaceSuffixes) deleteCaptureFile(name + suffix + ".bmp");
    if (ok && traceCaptures) std::fprintf(stderr, "pelmar: captured %s\n", ddsName.c_str());
    return ok;
}

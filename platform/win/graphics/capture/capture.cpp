// The tiled screenshot: every tile drawn as the render pass draws the frame,
// with the projection narrowed to the tile, streamed to host files, then
// joined row by row into the whole image.
#include "platform/win/graphics/capture/capture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/gpu/device.h"
#include "platform/host/os/asyncfile.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/graphics/capture/capturebmp.h"
#include "platform/win/graphics/capture/captureworkers.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadersources.h"

using namespace hostgpu;

// When true, captures report progress and failures on stderr.
bool wsRenderDevice::traceCaptures = false;

const char* const kCubeFaceSuffixes[6] = {"_R", "_L", "_U", "_D", "_F", "_B"};

wsCaptureView captureViewOf(wsFrameRecord& frame) {
    wsCaptureView view;
    // The name ends at the first NUL or at the field size, whichever comes first, so an
    // unterminated field still gives a bounded string.
    view.name.assign(frame.screenshotName, strnlen(frame.screenshotName, sizeof frame.screenshotName));
    // A zero tile count means a single tile, and larger counts are clamped to 0x7FFF.
    view.tiles = frame.captureTiles > 0 ? int32_t(std::min<uint32_t>(frame.captureTiles, 0x7FFFu)) : 1;
    view.clearColour = frame.clearColour;
    view.postMask = frame.captureFlags;
    view.renderViews = &frame.views;
    return view;
}

int32_t captureGridFor(int32_t tiles, uint32_t width, uint32_t height) {
    // Steps the grid side n down until n*n tiles of width*height fit kCaptureMaxPixels, never
    // going below 1. For example, n 4 at 1920x1080 needs 16*2073600 = 33177600 pixels and is kept
    // only if the limit allows; otherwise n becomes 3, then 2. The products are computed in 64
    // bits so large sizes cannot wrap.
    int64_t n = tiles < 1 ? 1 : tiles;
    const uint64_t tile = uint64_t(width) * uint64_t(height);
    while (n > 1 && uint64_t(n) * uint64_t(n) * tile > kCaptureMaxPixels) --n;
    return int32_t(n);
}

void captureBand(uint32_t rows, uint32_t workers, uint32_t worker, uint32_t& firstRow, uint32_t& endRow) {
    if (workers == 0) workers = 1;
    // Splits the rows into bands of equal size, rounded up. For example, 10 rows over 3 workers
    // gives bands of 4: worker 0 gets rows 0 to 4, worker 1 gets 4 to 8 and worker 2 gets 8 to 10.
    // A worker past the end gets an empty band at rows, and zero workers count as one.
    const uint64_t band = (uint64_t(rows) + workers - 1) / workers;
    firstRow = uint32_t(std::min<uint64_t>(uint64_t(worker) * band, rows));
    endRow = uint32_t(std::min<uint64_t>((uint64_t(worker) + 1) * band, rows));
}

std::string captureTileName(const std::string& name, int32_t tile, const char* suffix) {
    std::string out = name;
    // A negative tile leaves out the index. For example, ("shot", 3, ".bmp") gives shot_3.bmp and
    // ("shot", -1, "_d.bin") gives shot_d.bin.
    if (tile >= 0) out += "_" + std::to_string(tile);
    out += suffix;
    return out;
}

// Opens "hst:" + name for writing through the file manager, or directly
// when there is none (tests of the device alone).
elSSP<wsHostFile> createHostFile(const std::string& name) {
    // A name the host path check refuses gives a null file, and nothing is opened.
    if (!wsHostPathAllowed(name.c_str())) return elSSP<wsHostFile>();
    if (wsFileManager* files = wsFileManager::instance()) {
        elSSP<elFile> opened = files->open(("hst:" + name).c_str(), kOpenHostForWriting);
        // Anything the file manager returns that is not an open wsHostFile also gives a null file.
        wsHostFile* host = dynamic_cast<wsHostFile*>(opened.get());
        if (!host || !host->isOpen()) return elSSP<wsHostFile>();
        return elSSP<wsHostFile>(host);
    }
    elSSP<wsHostFile> file(new wsHostFile(name.c_str(), wsHostFile::Mode::create));
    if (!file->isOpen()) return elSSP<wsHostFile>();
    return file;
}

// Captures delete only the files they wrote: the names they made.
void deleteCaptureFile(const std::string& name) { hostDeleteFile(name.c_str()); }

namespace {

struct TileList {
    std::vector<elSSP<wsHostFile>> files;
    std::vector<std::string> names;
    bool wanted = false;

    // Closes every open file before deleting by name. Names are recorded only for files that were
    // created, and clearing wanted makes later steps skip this buffer.
    void dropAndDelete() {
        for (auto& f : files)
            if (f.get()) f->close();
        files.clear();
        for (const std::string& n : names) deleteCaptureFile(n);
        names.clear();
        wanted = false;
    }
};

bool writeAll(wsHostFile& file, const void* data, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        // Each write is at most 0x40000000 bytes, so the count fits the int32_t result it is
        // compared against.
        const uint32_t chunk = uint32_t(std::min<size_t>(bytes, 0x40000000u));
        if (file.write(p, chunk) != int32_t(chunk)) return false;
        p += chunk;
        bytes -= chunk;
    }
    return true;
}

// Writes `rows` rows of `rowBytes` from a read-back surface of `pitch` bytes
// per row, starting at (x, y), with every fourth byte forced to 255 when asked.
bool writeRows(wsHostFile& file, const std::vector<uint8_t>& surface, uint32_t pitch, uint32_t x, uint32_t y, uint32_t rowPixels,
               uint32_t rows, bool opaque) {
    // A single row buffer is reused for every row, so opaque forcing never alters the read-back
    // itself.
    std::vector<uint8_t> row(size_t(rowPixels) * 4);
    for (uint32_t r = 0; r < rows; ++r) {
        // Row r starts at (y + r) * pitch + x * 4. For example, pitch 7680, x 100, y 50 and r 0
        // give offset 391600. A row that would reach past the surface fails the write.
        const size_t at = size_t(y + r) * pitch + size_t(x) * 4;
        if (at + row.size() > surface.size()) return false;
        std::memcpy(row.data(), surface.data() + at, row.size());
        if (opaque)
            for (size_t i = 3; i < row.size(); i += 4) row[i] = 255;
        if (!writeAll(file, row.data(), row.size())) return false;
    }
    return true;
}

bool writeHeader(wsHostFile& file, uint32_t width, uint32_t height) {
    uint8_t header[kCaptureBmpHeaderBytes];
    writeCaptureBmpHeader(header, width, height);
    return writeAll(file, header, sizeof header);
}

}  // namespace

bool wsRenderDevice::captureWindowPicture(const char* name) {
    if (!device || !name || !*name) return false;
    Surface* back = nullptr;
    device->getRenderTarget(0, &back);
    std::vector<uint8_t> pixels;
    // Render target 0 is read back whole, and its reference is released right after its size is
    // taken.
    const Result read = back ? device->readSurface(back, pixels) : kErrInvalidCall;
    const uint32_t width = back ? back->width() : 0, height = back ? back->height() : 0;
    if (back) back->release();
    // A failure before any file is created leaves nothing on disk.
    if (read != kOk || width == 0 || height == 0) return false;
    const std::string fileName = std::string(name) + ".bmp";
    elSSP<wsHostFile> file = createHostFile(fileName);
    if (!file.get()) return false;
    const bool written =
        writeHeader(*file, width, height) && writeRows(*file, pixels, width * 4, 0, 0, width, height, true);
    file->close();
    // A partly written picture is deleted so no half file remains.
    if (!written) {
        deleteCaptureFile(fileName);
        return false;
    }
    // The frame's draw list beside the picture.
    const std::string listName = std::string(name) + ".draw.txt";
    const std::string list = windowDrawList.format();
    // The draw list is optional: if it cannot be created or written, the call still returns true,
    // and a partial list is deleted.
    if (elSSP<wsHostFile> listFile = createHostFile(listName); listFile.get()) {
        const bool listWritten = writeAll(*listFile, reinterpret_cast<const uint8_t*>(list.data()), list.size());
        listFile->close();
        if (!listWritten) deleteCaptureFile(listName);
    }
    if (traceCaptures) std::fprintf(stderr, "pelmar: captured %s\n", fileName.c_str());
    return true;
}

bool joinCaptureTiles(const std::vector<elSSP<wsHostFile>>& tiles, wsHostFile& out, int32_t n, uint32_t tileWidth, uint32_t tileHeight, uint64_t firstPixel) {
    // Exactly n*n tiles are needed, stored row-major, so tile r*n + c is grid row r, column c.
    if (n < 1 || tiles.size() != size_t(n) * size_t(n)) return false;
    const size_t rowBytes = size_t(tileWidth) * 4;
    // A run holds as many rows as fit in 2^18 bytes per tile, at least 1 and at most tileHeight.
    // For example, width 1920 gives rowBytes 7680 and 262144/7680 = 34 rows.
    const uint32_t runRows = uint32_t(std::max<size_t>(1, std::min<size_t>(tileHeight, (size_t(1) << 18) / std::max<size_t>(rowBytes, 1))));
    std::vector<std::vector<uint8_t>> runs(static_cast<size_t>(n));
    // joined holds one run of full-width output rows, with n tiles side by side.
    std::vector<uint8_t> joined(size_t(n) * rowBytes * runRows);
    for (const auto& f : tiles)
        if (!f.get() || !f->seekTo(firstPixel)) return false;
    for (int32_t r = 0; r < n; ++r) {
        // For each run in grid row r, the same rows are read from all n tiles and interleaved, so
        // output row k is tile 0's row k, then tile 1's row k, and so on.
        for (uint32_t y = 0; y < tileHeight; y += runRows) {
            const uint32_t count = std::min(runRows, tileHeight - y);
            const size_t bytes = rowBytes * count;
            for (int32_t c = 0; c < n; ++c) {
                std::vector<uint8_t>& run = runs[size_t(c)];
                run.resize(bytes);
                if (uint64_t(tiles[size_t(r * n + c)]->read(run.data(), uint32_t(bytes))) != bytes) return false;
            }
            for (uint32_t k = 0; k < count; ++k)
                for (int32_t c = 0; c < n; ++c)
                    std::memcpy(&joined[(size_t(k) * n + size_t(c)) * rowBytes], &runs[size_t(c)][size_t(k) * rowBytes], rowBytes);
            // A short read or a failed write abandons the join.
            if (!writeAll(out, joined.data(), size_t(n) * rowBytes * count)) return false;
        }
    }
    return true;
}

bool wsRenderDevice::captureScreenshot(uint32_t width, uint32_t height) {
    wsFrameRecord* frame = currentFrame;
    if (!frame || !device || width == 0 || height == 0) return false;
    const wsCaptureView view = captureViewOf(*frame);
    // Without a screenshot name there is no capture to make.
    if (view.name.empty()) return false;
    if (traceCaptures)
        std::fprintf(stderr, "pelmar: capturing %s: %ux%u tiles of %ux%u\n", view.name.c_str(), unsigned(view.tiles),
                     unsigned(view.tiles), width, height);

    // 1-3. The grid, bounded by the pixel limit, and the effect mask.
    const int32_t n = captureGridFor(view.tiles, width, height);
    const int32_t total = n * n;
    // The grid side, total and current tile index are published on the device for the tile
    // drawing, and finish resets them to -1.
    captureTileCount = n;
    captureTileTotal = total;
    // Without post-effect targets the saved mask is all ones, so the frame's capture flags alone
    // decide.
    const uint32_t savedMask = postEffectTargets ? postEffectTargets->effectMask() : 0xFFFFFFFFu;
    const uint32_t effectMask = savedMask & view.postMask;

    // 2. Depth and velocity when a post-processing view asks for them.
    TileList colourTiles, depthTiles, velocityTiles;
    Texture* velocityTarget = nullptr;
    bool velocityAsked = false;
    // The first flat-shader view with a tag texture supplies the velocity target, and only
    // post-effect views decide whether depth or velocity is wanted.
    for (wsRenderView* rv : *view.renderViews) {
        if (!rv) continue;
        if (!velocityTarget && (rv->flags & wsRenderView::flagFlatShaders) && postEffectTargets)
            velocityTarget = postEffectTargets->viewTagTexture(rv->viewTag);
        if (!(rv->flags & wsRenderView::flagPostEffects)) continue;
        const wsCaptureEffectSettings s = captureEffectSettings(rv->postEffectSettings);
        // Velocity blur also needs depth, and both depend on mask bit 0x40. Occlusion asks for
        // depth only, under bit 0x200.
        if (s.velocityBlurOn && s.velocityAlpha > 0.001f && (effectMask & 0x40u)) {
            depthTiles.wanted = true;
            velocityAsked = true;
        }
        if (s.occlusionOn && (effectMask & 0x200u)) depthTiles.wanted = true;
    }
    // Velocity is kept only if a view asked for it and a target texture was found.
    velocityTiles.wanted = velocityAsked && velocityTarget != nullptr;

    // 4. The surfaces read back: the depth-stencil buffer and the velocity target's level 0.
    Surface* depthSurface = nullptr;
    // A depth-stencil surface that cannot be obtained drops depth without failing the capture.
    if (depthTiles.wanted && (device->getDepthStencilSurface(&depthSurface) != kOk || !depthSurface)) depthTiles.wanted = false;
    Surface* velocitySurface = nullptr;
    if (velocityTiles.wanted && (velocityTarget->getSurfaceLevel(0, &velocitySurface) != kOk || !velocitySurface))
        velocityTiles.wanted = false;
    uint32_t velocityWidth = velocitySurface ? velocitySurface->width() : 0;
    uint32_t velocityHeight = velocitySurface ? velocitySurface->height() : 0;

    // 5. The effect mask holds for the time of the capture.
    if (postEffectTargets) postEffectTargets->setEffectMask(effectMask);

    const uint32_t backWidth = presentParams.backBufferWidth, backHeight = presentParams.backBufferHeight;
    // The tile region's origin is areaX and areaY, clamped so a width by height region stays
    // inside the back buffer. For example, a back buffer 1920 wide, width 1280 and areaX 800 give
    // originX 640.
    const uint32_t originX = std::min<uint32_t>(areaX, backWidth > width ? backWidth - width : 0);
    const uint32_t originY = std::min<uint32_t>(areaY, backHeight > height ? backHeight - height : 0);
    // A tile larger than the back buffer fails the capture before any drawing.
    bool colourFailed = width > backWidth || height > backHeight;
    std::vector<uint8_t> pixels;
    for (int32_t t = 0; t < total && !colourFailed; ++t) {
        // 6. The tile drawn as the render pass draws the frame.
        captureTileIndex = t;
        // Each pass redraws the whole recorded frame with captureTileIndex set to t, ends the
        // scene and reads back render target 0.
        drawRecordedViews(*this, *frame);
        device->endScene();
        // The scene was copied into the back buffer, render target 0 again.
        if (savedBackBuffer) savedBackBuffer->release();
        savedBackBuffer = nullptr;
        Surface* back = nullptr;
        device->getRenderTarget(0, &back);
        const Result read = back ? device->readSurface(back, pixels) : kErrInvalidCall;
        if (back) back->release();
        const std::string tileName = captureTileName(view.name, t, ".bmp");
        // A failed read-back gives no file, and the name is recorded only once the file exists, so
        // dropAndDelete removes only files this capture made.
        elSSP<wsHostFile> tile = read == kOk ? createHostFile(tileName) : elSSP<wsHostFile>();
        if (tile.get()) colourTiles.names.push_back(tileName);
        if (traceCaptures && (read != kOk || !tile.get()))
            std::fprintf(stderr, "pelmar: capture tile %d: read %d, file %d, back buffer %ux%u\n", int(t), int(read),
                         tile.get() ? 1 : 0, backWidth, backHeight);
        // Each colour tile is a full BMP cut from the back buffer at the origin, with alpha forced
        // opaque.
        if (!tile.get() || !writeHeader(*tile, width, height) ||
            !writeRows(*tile, pixels, backWidth * 4, originX, originY, width, height, true)) {
            colourFailed = true;
            break;
        }
        colourTiles.files.push_back(tile);
        if (depthTiles.wanted) {
            const std::string name = captureTileName(view.name, t, "_d.bin");
            elSSP<wsHostFile> file;
            // Depth rows use the depth surface's own width as pitch, with the same origin and size
            // as colour.
            if (device->readSurface(depthSurface, pixels) == kOk && (file = createHostFile(name)).get()) depthTiles.names.push_back(name);
            if (!file.get() || !writeRows(*file, pixels, depthSurface->width() * 4, originX, originY, width, height, false)) {
                // A failed depth read-back drops depth for the rest of the capture.
                depthTiles.dropAndDelete();
            } else {
                depthTiles.files.push_back(file);
            }
        }
        if (velocityTiles.wanted) {
            const std::string name = captureTileName(view.name, t, "_m.bin");
            elSSP<wsHostFile> file;
            // The velocity read-back must be exactly width*height*4 bytes. It is written whole,
            // not cut at the origin.
            if (device->readSurface(velocitySurface, pixels) == kOk && pixels.size() == size_t(velocityWidth) * velocityHeight * 4 &&
                (file = createHostFile(name)).get())
                velocityTiles.names.push_back(name);
            if (!file.get() || !writeRows(*file, pixels, velocityWidth * 4, 0, 0, velocityWidth, velocityHeight, false)) {
                velocityTiles.dropAndDelete();
            } else {
                velocityTiles.files.push_back(file);
            }
        }
    }
    // The tile index and effect mask are restored and the surfaces released whether the loop
    // finished or failed.
    captureTileIndex = -1;
    if (postEffectTargets) postEffectTargets->setEffectMask(savedMask);
    if (depthSurface) depthSurface->release();
    if (velocitySurface) velocitySurface->release();

    // finish deletes any tiles still held and clears the tile counters on every exit. Its argument
    // is passed through as the result.
    auto finish = [&](bool written) {
        if (!written && traceCaptures) std::fprintf(stderr, "pelmar: capture of %s failed\n", view.name.c_str());
        colourTiles.dropAndDelete();
        depthTiles.dropAndDelete();
        velocityTiles.dropAndDelete();
        captureTileIndex = captureTileCount = captureTileTotal = -1;
        return written;
    };
    // 7. A colour failure leaves no result; its tiles are deleted.
    if (colourFailed) return finish(false);
    // 8. An extra buffer without one file per tile is dropped.
    if (depthTiles.wanted && int32_t(depthTiles.files.size()) != total) depthTiles.dropAndDelete();
    if (velocityTiles.wanted && int32_t(velocityTiles.files.size()) != total) velocityTiles.dropAndDelete();

    // 9. The joins. A join file that cannot be made ends the capture, its tiles deleted.
    const std::string colourName = view.name + ".bmp", depthName = view.name + "_d.bmp", velocityName = view.name + "_m.bmp";
    // The joined size is n times the tile in each direction, so a 3x3 grid of 1280x720 gives
    // 3840x2160.
    const uint32_t fullWidth = width * uint32_t(n), fullHeight = height * uint32_t(n);
    elSSP<wsHostFile> joined = createHostFile(colourName);
    elSSP<wsHostFile> joinedDepth = depthTiles.wanted ? createHostFile(depthName) : elSSP<wsHostFile>();
    elSSP<wsHostFile> joinedVelocity = velocityTiles.wanted ? createHostFile(velocityName) : elSSP<wsHostFile>();
    // Closes and deletes only the join files that were created.
    auto dropJoins = [&] {
        for (auto* f : {&joined, &joinedDepth, &joinedVelocity})
            if (f->get()) f->get()->close();
        if (joined.get()) deleteCaptureFile(colourName);
        if (joinedDepth.get()) deleteCaptureFile(depthName);
        if (joinedVelocity.get()) deleteCaptureFile(velocityName);
    };
    if (!joined.get() || (depthTiles.wanted && !joinedDepth.get()) || (velocityTiles.wanted && !joinedVelocity.get())) {
        dropJoins();
        return finish(false);
    }
    // Colour tiles are read past their BMP header. The joined depth and velocity images also get a
    // BMP header, although their tiles hold raw rows.
    bool ok = writeHeader(*joined, fullWidth, fullHeight) && joinCaptureTiles(colourTiles.files, *joined, n, width, height, kCaptureBmpHeaderBytes);
    if (ok && joinedDepth.get())
        ok = writeHeader(*joinedDepth, fullWidth, fullHeight) && joinCaptureTiles(depthTiles.files, *joinedDepth, n, width, height, 0);
    if (ok && joinedVelocity.get())
        ok = writeHeader(*joinedVelocity, velocityWidth * uint32_t(n), velocityHeight * uint32_t(n)) &&
             joinCaptureTiles(velocityTiles.files, *joinedVelocity, n, velocityWidth, velocityHeight, 0);
    // 10. The tiles go.
    colourTiles.dropAndDelete();
    depthTiles.dropAndDelete();
    velocityTiles.dropAndDelete();
    if (!ok) {
        dropJoins();
        return finish(false);
    }
    // 11. The offline passes over the joined images.
    wsCaptureView captured = view;
    captured.tiles = n;  // the grid the size rule left
    // The passes get the joined files still open, null where depth or velocity was dropped, along
    // with the tile size rather than the joined size.
    postProcessCapture(joinedDepth.get(), joinedVelocity.get(), captured, joined.get(), width, height);
    // 12. The depth and velocity images were only for the passes.
    if (joinedDepth.get()) {
        joinedDepth->close();
        deleteCaptureFile(depthName);
    }
    if (joinedVelocity.get()) {
        joinedVelocity->close();
        deleteCaptureFile(velocityName);
    }
    // The joined colour image is the only file the capture keeps.
    joined->close();
    if (traceCaptures) std::fprintf(stderr, "pelmar: captured %s\n", colourName.c_str());
    return finish(true);
}

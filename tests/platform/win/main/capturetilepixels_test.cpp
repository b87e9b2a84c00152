// A tiled capture read back from the real render device: with n tiles per side
// each tile draws one n-th of the view's frustum in each direction at the
// tile's full resolution, so the n x n tiles laid side by side are the view
// drawn at n times the size. A scene with a mark of its own colour in each
// quarter (and one in the middle) shows overlaps and gaps between tiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/visual/visual3d.h"
#include "platform/win/support/pixelscene.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"

using namespace hostgpu;

namespace {

constexpr uint32_t kTile = 32;

struct Mark {
    const char* texture;
    uint32_t rgba;
    float x, y, z;
};

// Prelit textured cubes: each draws its texture's colour on every face.
const Mark kMarks[] = {
    {"red", 0xE02020FFu, -3.0f, 3.0f, 8.0f},   {"green", 0x20E020FFu, 3.0f, 3.0f, 8.0f},
    {"blue", 0x2020E0FFu, -3.0f, -3.0f, 8.0f}, {"yellow", 0xE0E020FFu, 3.0f, -3.0f, 8.0f},
    {"white", 0xF0F0F0FFu, 0.0f, 0.0f, 10.0f},
};

class CaptureTilePixels : public PixelSceneTest {
protected:
    void SetUp() override {
        startScene({kTile, 0xFF000000u, false, false});
        if (HasFatalFailure()) return;
        brresWriterFile set;
        for (const Mark& m : kMarks) {
            bdaeWriterFile f = bdaeCube("body", std::string(m.texture) + ".dds");
            f.materials[0].kind = 1;
            files.add(std::string("graphics/tile/") + m.texture + ".bdae", writeBdaeFile(f));
            set.textures.push_back({m.texture, 4, 4, 0, ddsSolid(4, 4, m.rgba)});
        }
        files.add("graphics/tile/textures/batchTextures.brres", writeBrresFile(set));
        ownTarget = target;
        ownSurface = surface;
    }
    void TearDown() override {
        useTarget(nullptr, nullptr, kTile);
        visuals.clear();
        view.reset();
        stopScene();
    }

    void useTarget(Texture* t, Surface* s, uint32_t size) {
        if (surface && surface != ownSurface) surface->release();
        if (target && target != ownTarget) target->release();
        target = t ? t : ownTarget;
        surface = s ? s : ownSurface;
        scene.size = size;
    }

    // Records one frame of the marks' view.
    wsRenderView* record() {
        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kTile) - 1, int32_t(kTile) - 1);
        view->camera->computeFrustumPlanes();
        for (const Mark& m : kMarks) {
            elSSP<elVisual3d> v(new elVisual3d());
            v->model = elModelResource((std::string("tile/") + m.texture).c_str());
            v->transform.row[3] = elVec3(m.x, m.y, m.z);
            view->addVisual(v.get());
            visuals.push_back(v);
        }
        half = recordFrame();
        wsRenderView* rv = onlyView(half);
        if (rv) EXPECT_EQ(rv->drawItems3d.size(), visuals.size());
        return rv;
    }

    // The view drawn into a square target of `size`, with tile `tile` of
    // `tilesPerSide` active (-1: none).
    std::vector<uint32_t> draw(wsRenderView* rv, uint32_t size, int32_t tilesPerSide, int32_t tile) {
        Texture* t = nullptr;
        Surface* s = nullptr;
        EXPECT_EQ(rd->device->createTexture(size, size, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &t), kOk);
        if (!t) return {};
        EXPECT_EQ(t->getSurfaceLevel(0, &s), kOk);
        useTarget(t, s, size);
        rd->captureTileCount = tilesPerSide;
        rd->captureTileIndex = tile;
        PixelDrawOptions options;
        options.applyTiles = true;
        drawViews({rv}, half, options);
        rd->captureTileCount = rd->captureTileIndex = -1;
        useTarget(nullptr, nullptr, kTile);
        return pixels;
    }

    memoryFileManager files;
    elSSP<elViewport> view;
    std::vector<elSSP<elVisual3d>> visuals;
    Texture* ownTarget = nullptr;
    Surface* ownSurface = nullptr;
    uint32_t half = 0;
};

// A read-back 0xAARRGGBB pixel against a 0xRRGGBBAA colour, each channel within 8.
bool near(uint32_t argb, uint32_t rgba) {
    for (int c = 0; c < 3; ++c) {
        const int got = int((argb >> (16 - 8 * c)) & 0xFF), want = int((rgba >> (24 - 8 * c)) & 0xFF);
        if (std::abs(got - want) > 8) return false;
    }
    return true;
}

// Pixels of `a` that no pixel of `b` within one pixel matches.
size_t unmatched(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t size) {
    size_t count = 0;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t p = a[size_t(y) * size + x];
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int nx = int(x) + dx, ny = int(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= int(size) || ny >= int(size)) continue;
                    found = b[size_t(ny) * size + size_t(nx)] == p;
                }
            if (!found) ++count;
        }
    return count;
}

}  // namespace

TEST_F(CaptureTilePixels, StitchedTilesEqualTheViewDrawnAtTheirSize) {
    wsRenderView* rv = record();
    ASSERT_TRUE(rv);
    for (int32_t n : {2, 3}) {
        SCOPED_TRACE(n);
        const uint32_t size = kTile * uint32_t(n);
        const std::vector<uint32_t> whole = draw(rv, size, -1, -1);
        ASSERT_EQ(whole.size(), size_t(size) * size);
        // Every mark shows in the whole view.
        for (const Mark& m : kMarks) {
            size_t seen = 0;
            for (uint32_t p : whole) seen += near(p, m.rgba) ? 1 : 0;
            EXPECT_GT(seen, size_t(size) / 2) << m.texture;
        }
        std::vector<uint32_t> stitched(whole.size(), 0);
        for (int32_t t = 0; t < n * n; ++t) {
            const std::vector<uint32_t> tile = draw(rv, kTile, n, t);
            ASSERT_EQ(tile.size(), size_t(kTile) * kTile);
            const uint32_t left = uint32_t(t % n) * kTile, top = uint32_t(t / n) * kTile;
            for (uint32_t y = 0; y < kTile; ++y)
                for (uint32_t x = 0; x < kTile; ++x) stitched[size_t(top + y) * size + left + x] = tile[size_t(y) * kTile + x];
        }
        // Equal, or off by one pixel along an edge of a mark.
        EXPECT_EQ(unmatched(whole, stitched, size), 0u);
        EXPECT_EQ(unmatched(stitched, whole, size), 0u);
    }
}

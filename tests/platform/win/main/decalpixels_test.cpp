// A decal drawn by the real render device and decal shader under the
// offscreen driver: projected onto a collision mesh of a floor and a wall,
// its texels land inside its square on the floor and nowhere on the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collision/collisionprimitive.h"
#include "engine/visual/visualkinds.h"
#include "platform/win/effects/decalcontext.h"
#include "platform/win/support/pixelscene.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/brreswriter.h"
#include "tools/hzcwriter.h"

namespace {

constexpr uint32_t kSize = 96;

// An 8 x 8 decal: opaque red inside a transparent one-texel border, so the
// clamped edges add nothing outside the square.
std::vector<uint8_t> ringTexture() {
    std::vector<uint8_t> rgba(8 * 8 * 4, 0);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x) {
            uint8_t* p = &rgba[size_t(y * 8 + x) * 4];
            p[0] = 0xFF;  // red
            p[3] = 0xFF;  // opaque
        }
    return ddsFromRgba(8, 8, rgba);
}

class DecalPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        startScene({kSize, 0xFF000000u, false, false});
        if (HasFatalFailure()) return;
        wsDecalContext::installMaker(graphics);
        brresWriterFile set;
        set.textures.push_back({"ring", 8, 8, 0, ringTexture()});
        files.add("graphics/decaltest/batchTextures.brres", writeBrresFile(set));
    }
    void TearDown() override {
        decal.reset();
        view.reset();
        stopScene();
    }

    // A collision mesh of the floor y = 0 (x, z in -10..10) and, when asked,
    // a wall x = 0.5 facing +x across the decal's square.
    elSSP<wsTrimeshPrimitive> mesh(const char* name, bool wall) {
        std::vector<float> v = {-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10};
        std::vector<uint16_t> t = {0, 2, 1, 0, 3, 2};
        if (wall) {
            v.insert(v.end(), {0.5f, -1, -3, 0.5f, -1, 3, 0.5f, 3, 3, 0.5f, 3, -3});
            t.insert(t.end(), {4, 6, 5, 4, 7, 6});
        }
        files.add((std::string("graphics/") + name + ".hzc").c_str(), writeHzc(makeHzcModel(v, t, {}, 4, 2, 4)));
        return elSSP<wsTrimeshPrimitive>(new wsTrimeshPrimitive(elModelResource(name), 1));
    }

    // One frame with a decal of radius 1 at the origin looking down onto the
    // target, seen from (4, 4, 0) toward the origin; the decal's items drawn
    // into the target, read back.
    std::vector<uint32_t> drawDecal(elSSPBase* onto) {
        view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
        const float a = 1.0f / std::sqrt(2.0f);
        view->camera->transform.row[0] = elVec3(0, 0, 1);
        view->camera->transform.row[1] = elVec3(-a, a, 0);
        view->camera->transform.row[2] = elVec3(-a, -a, 0);
        view->camera->transform.row[3] = elVec3(4, 4, 0);
        view->camera->computeFrustumPlanes();
        decal = new elVisualDecal();
        decal->name = elModelResource("decaltest");
        decal->contextName = elModelResource("ring");
        decal->projection.row[0] = elVec3(0, -1, 0);  // looking down
        decal->projection.row[3] = elVec3(0, 0, 0);   // the centre
        decal->factor = 1.0f;                          // the radius
        decal->setTarget(onto);
        view->addVisual(decal.get());

        const uint32_t half = recordFrame();
        wsFrameRecord& frame = graphics.frameRecords[half];
        EXPECT_EQ(frame.decals.size(), 1u);
        wsDecalContext::updateAll(frame.decals, half);
        wsRenderView* rv = onlyView(half);
        if (!rv) return {};
        pixels.clear();
        drawViews({rv}, half);
        view->removeVisual(decal.get());
        return pixels;
    }

    static bool red(uint32_t p) { return ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40; }

    memoryFileManager files;
    elSSP<elViewport> view;
    elSSP<elVisualDecal> decal;
};

}  // namespace

TEST_F(DecalPixels, TexelsLandInsideTheSquareOnTheFloorAndNotOnTheWall) {
    elSSP<wsTrimeshPrimitive> floorOnly = mesh("decaltest/floor", false);
    elSSP<wsTrimeshPrimitive> withWall = mesh("decaltest/floorwall", true);
    ASSERT_TRUE(floorOnly->isLoaded() && withWall->isLoaded());

    const std::vector<uint32_t> plain = drawDecal(floorOnly.get());
    if (HasFailure()) return;
    ASSERT_EQ(plain.size(), size_t(kSize * kSize));
    // The origin, where the camera looks, is inside the square; the view's
    // corners lie far outside it.
    EXPECT_TRUE(red(plain[size_t(kSize / 2) * kSize + kSize / 2])) << std::hex << plain[size_t(kSize / 2) * kSize + kSize / 2];
    size_t covered = 0;
    for (uint32_t p : plain) covered += red(p);
    EXPECT_GT(covered, 20u);
    EXPECT_LT(covered, size_t(kSize * kSize / 4)) << "only the square, not the whole floor";
    for (size_t corner : {size_t(0), size_t(kSize - 1), size_t(kSize * (kSize - 1)), size_t(kSize * kSize - 1)})
        EXPECT_EQ(plain[corner] & 0xFFFFFFu, 0u) << corner;

    // The wall crosses the square but faces the square's side axis: the
    // picture is the floor's alone.
    const std::vector<uint32_t> walled = drawDecal(withWall.get());
    ASSERT_EQ(walled.size(), plain.size());
    size_t differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += (plain[i] & 0xFFFFFFu) != (walled[i] & 0xFFFFFFu);
    EXPECT_EQ(differing, 0u);
}

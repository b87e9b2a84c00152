// The packed sample car drawn headless by the real graphics and render devices
// under the offscreen driver, seen side-on, before and after a hard hit on its
// nose through the car's own damage entry point: the damage bone bends the
// nose's mesh back and down, so the front of the car is redrawn and the rest is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"
#include "game/vehicle/carfixture.h"
#include "platform/win/support/pixelscene.h"
#include "platform/win/support/samplepacks.h"
#include "platform/win/visual/resources/animation.h"
#include "support/graphicsdoubles.h"

namespace {

constexpr uint32_t kSize = 128;
constexpr uint32_t kClear = 0xFF000000u;

// A player whose health the damage entry point writes and the node tree reads.
class HurtOwner : public TestCarOwner {
public:
    float health() const override { return healthValue; }
    float maxHealth() const override { return 100.0f; }
    void setHealth(float v) override { healthValue = std::clamp(v, 0.0f, 100.0f); }
    float healthValue = 100.0f;
};

class CrashPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        fm = mountSamplePacks();
        ASSERT_TRUE(fm);
        // The damaged pose comes from the damage animation, as the game's wiring samples it.
        gaCarDamageServices::sampleBonePose = [](const char* name, const char* channel, float frame, elMatrix43& out) {
            wsAnimationHandle a = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
            if (!a.isLoaded()) return false;
            const int32_t c = a->findChannel(channel);
            return c >= 0 && a->sampleNode(c, frame / 30.0f, false, nullptr, out);
        };
        startScene({kSize, kClear, true, false});
    }
    void TearDown() override {
        view.reset();
        gaCarDamageServices::sampleBonePose = nullptr;
        stopScene();
        fm.reset();
    }

    // Records a frame of the view and draws its items the way the scene pass does,
    // then reads the target back. The frame counter moves on as the main loop's
    // does: the contexts pose their skeletons once per counted frame.
    void drawFrame() {
        ++graphics.frameCounter;
        const uint32_t half = recordFrame();
        wsRenderView* rv = onlyView(half);
        ASSERT_TRUE(rv);
        ASSERT_FALSE(rv->drawItems3d.empty());
        drawViews({rv}, half);
    }

    bool drawn(uint32_t x, uint32_t y) const { return (pixels[size_t(y) * kSize + x] & 0xFFFFFFu) != (kClear & 0xFFFFFFu); }

    // The right-most column with any of the car drawn: the nose, the car facing +x on screen.
    int32_t noseColumn() const {
        for (int32_t x = int32_t(kSize) - 1; x >= 0; --x)
            for (uint32_t y = 0; y < kSize; ++y)
                if (drawn(uint32_t(x), y)) return x;
        return -1;
    }

    std::unique_ptr<wsFileManager> fm;
    TestCarHost host;
    elSSP<elViewport> view;
};

}  // namespace

TEST_F(CrashPixels, AHardHitOnTheNoseRedrawsTheBentNoseOnly) {
    HurtOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    ASSERT_TRUE(car.bodyNodes && car.bodyVisual);
    ASSERT_TRUE(car.bodyNodes->skeleton) << "no damage skeleton";
    // Seen side-on from two units away, the nose (model +z) towards the screen's right
    // and its tip (2.2 units ahead of the car's origin, 0.6 up) in the right half.
    car.transform.setRotationY(-1.5707964f);
    car.transform.row[3] = elVec3(1.2f, -0.6f, 2.0f);
    car.bodyVisual->transform = car.transform;
    car.bodyVisual->markDirty();
    view = gfxtest::makeView(0, 0x3, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    view->camera->computeFrustumPlanes();
    view->setLight(0, elVec3(0, 0, 1), elVec4(0.5f, 0.5f, 0.5f, 1), elVec4(0.5f, 0.5f, 0.5f, 1), elVec4(0, 0, 0, 1));
    view->addVisual(car.bodyVisual.get());

    // Enough frames for the model to load, its record to bind the bones and both
    // halves of the double-buffered record to be drawn.
    for (int i = 0; i < 3; ++i) {
        drawFrame();
        if (HasFatalFailure()) return;
    }
    const std::vector<uint32_t> intact = pixels;
    const int32_t intactNose = noseColumn();
    int32_t intactDrawn = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) intactDrawn += drawn(x, y);
    ASSERT_GT(intactDrawn, 200) << "the car is not in the frame";
    ASSERT_GT(intactNose, int32_t(kSize) / 2);
    ASSERT_LT(intactNose, int32_t(kSize) - 1) << "the nose runs off the frame";

    // The hardest hit there is, on the tip of the nose, through the car's entry point,
    // then the node tree's damage step.
    elMatrix43 nosePoint;
    nosePoint.row[3] = elVec3(0, 0.5f, 2.1f);
    car.transform.applyTo(nosePoint);
    car.applyCollisionDamage(20.0f, nosePoint.row[3]);
    car.bodyNodes->updateDamage();
    ASSERT_LT(owner.healthValue, 100.0f);

    for (int i = 0; i < 2; ++i) {
        drawFrame();
        if (HasFatalFailure()) return;
    }
    // The pixels redrawn differently: in the right half, where the nose is, and in
    // the left half, the middle and rear of the car. Without the bent bone reaching
    // the drawn nodes the two frames are the same.
    int32_t nose = 0, rest = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (pixels[size_t(y) * kSize + x] != intact[size_t(y) * kSize + x]) ++(x >= kSize / 2 ? nose : rest);
    EXPECT_GT(nose, 100);
    EXPECT_EQ(rest, 0);
}

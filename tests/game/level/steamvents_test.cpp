// Steam vents: puff timing, chances, the particle grid of a patch and its cap.
#include <gtest/gtest.h>

#include "engine/core/math/random.h"
#include "game/level/obstacles/steamvents.h"

namespace {

struct CountingSteam : gaSteamVentManager::SteamSystem {
    static inline int emitted = 0;
    static inline std::vector<elVec3> positions;
    void advance(float) override {}
    void emit(const elVec3& p, const elVec3&, const float*) override {
        ++emitted;
        positions.push_back(p);
    }
};

class SteamVents : public ::testing::Test {
protected:
    void SetUp() override {
        CountingSteam::emitted = 0;
        CountingSteam::positions.clear();
        gaSteamVentManager::createSteamSystem = [] {
            return std::unique_ptr<gaSteamVentManager::SteamSystem>(new CountingSteam());
        };
    }
    void TearDown() override { gaSteamVentManager::createSteamSystem = nullptr; }
};

elMatrix43 patch(float length, float width) {
    elMatrix43 m;
    m.row[0] = elVec3(width, 0, 0);
    m.row[2] = elVec3(0, 0, length);
    m.row[3] = elVec3(100, 0, 50);
    return m;
}

// The state word whose next step has the given low 16 bits (so its draw is known).
uint32_t wordBefore(uint32_t next) {
    // Inverse of the step: rotate right by 13, subtract, multiply by 39's inverse.
    uint32_t inv = 39u;
    for (int i = 0; i < 5; ++i) inv *= 2u - 39u * inv;
    const uint32_t pre = (next >> 13) | (next << 19);
    return (pre - 665034383u) * inv;
}

TEST_F(SteamVents, AVentPuffsAfterOffsetPlusFrequencyVentsFor425SecondsThenWaits) {
    gaSteamVentManager vents;
    vents.addVent(patch(2, 2), 5.0f, 2.0f, 1.0f);
    vents.onScenesLoading();
    vents.resetVents();
    // Quarter-second frames are exact in binary.
    std::vector<int> ventingFrames;
    for (int f = 1; f <= 80; ++f) {
        const int before = CountingSteam::emitted;
        vents.update(0.25f);
        if (CountingSteam::emitted != before) ventingFrames.push_back(f);
    }
    ASSERT_FALSE(ventingFrames.empty());
    // Timer 7 runs below 0 at frame 29 (7.25 s): the draw starts venting, which emits
    // from the next frame for 4.25 s; then 5 s of waiting before the next draw.
    EXPECT_EQ(ventingFrames.front(), 30);
    EXPECT_EQ(ventingFrames[16], 46);
    EXPECT_EQ(ventingFrames[17], 30 + 17 + 1 + 21) << "waits 5 s plus the frame of the draw";
}

TEST_F(SteamVents, ChanceZeroNeverPuffsExceptOnADrawOfExactlyZero) {
    gaSteamVentManager vents;
    vents.addVent(patch(2, 2), 1.0f, 0.0f, 0.0f);
    vents.onScenesLoading();
    vents.resetVents();
    vents.randomWord = 12345;
    for (int f = 0; f < 600; ++f) vents.update(0.25f);
    EXPECT_EQ(CountingSteam::emitted, 0);
    EXPECT_EQ(vents.vents()[0].state, 0);

    gaSteamVentManager zero;
    zero.addVent(patch(2, 2), 1.0f, 0.0f, 0.0f);
    zero.onScenesLoading();
    zero.resetVents();
    zero.randomWord = wordBefore(0xABCD0000u);
    zero.update(1.25f);
    EXPECT_EQ(zero.vents()[0].state, 1);
}

TEST_F(SteamVents, APatchEmitsItsGridOfParticles) {
    const struct {
        float length, width;
        int perFrame;
    } cases[] = {{4, 3, 8}, {4, 1.49f, 0}, {1.49f, 4, 0}, {5, 5, 16}, {6, 2, 12}};
    for (const auto& c : cases) {
        CountingSteam::emitted = 0;
        gaSteamVentManager vents;
        vents.addVent(patch(c.length, c.width), 1.0f, 0.0f, 1.0f);
        vents.onScenesLoading();
        vents.resetVents();
        vents.update(1.5f);  // draws: venting
        ASSERT_EQ(vents.vents()[0].state, 1);
        CountingSteam::emitted = 0;
        vents.update(0.1f);
        EXPECT_EQ(CountingSteam::emitted, c.perFrame) << c.length << " x " << c.width;
    }
    // The grid of the 4 x 3 patch: m = -2..1 along z, n = -1..0 along x.
    CountingSteam::positions.clear();
    gaSteamVentManager vents;
    vents.addVent(patch(4, 3), 1.0f, 0.0f, 1.0f);
    vents.onScenesLoading();
    vents.resetVents();
    vents.update(1.5f);
    vents.update(0.1f);
    ASSERT_EQ(CountingSteam::positions.size(), 8u);
    EXPECT_EQ(CountingSteam::positions.front(), elVec3(99, 0, 48));
    EXPECT_EQ(CountingSteam::positions.back(), elVec3(100, 0, 51));
}

TEST_F(SteamVents, AHugePatchIsCappedPerFrame) {
    gaSteamVentManager vents;
    vents.addVent(patch(1e30f, 1e30f), 1.0f, 0.0f, 1.0f);
    vents.addVent(patch(4, 3), 1.0f, 0.0f, 1.0f);
    vents.onScenesLoading();
    vents.resetVents();
    vents.update(1.5f);
    CountingSteam::emitted = 0;
    vents.update(0.1f);
    EXPECT_EQ(CountingSteam::emitted, gaSteamVentManager::kMaxParticlesPerVent + 8);
}

TEST_F(SteamVents, WithoutASteamSystemNothingHappens) {
    gaSteamVentManager::createSteamSystem = nullptr;
    gaSteamVentManager vents;
    vents.addVent(patch(4, 3), 1.0f, 0.0f, 1.0f);
    vents.onScenesLoading();
    vents.resetVents();
    vents.update(5.0f);
    EXPECT_EQ(vents.vents()[0].timer, 1.0f);
}

}  // namespace

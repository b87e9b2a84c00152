// Per-view effect records, fades, view scales and the colour multiplier.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/graphicsdoubles.h"

using gfxtest::RenderThread;

namespace {

struct Device {
    wsRenderDevice rd;
    wsGraphicsDevice device;
    Device() {
        // Each view's setting on the render device is 10 + v, so the copy the graphics device
        // takes on attach can be told apart per view.
        for (uint32_t v = 0; v < 12; ++v) rd.perViewSettings[v] = 10 + v;
        device.attachRenderDevice(&rd);
        device.attachRenderer(nullptr, 0.5f);
    }
};

}  // namespace

TEST(ViewEffects, DefaultsAndViewSettingFromTheRenderDevice) {
    Device d;
    for (uint32_t v = 0; v < 12; ++v) {
        const wsViewEffects& fx = d.device.viewEffects[v];
        for (int i = 0; i < 16; ++i) EXPECT_EQ(fx.enabled[i], 0);
        for (float c : fx.groupCValues) EXPECT_EQ(c, 1.0f);
        // The K group defaults to 1 in its first four values and 0 in the fifth.
        const float k[5] = {1, 1, 1, 1, 0};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(fx.groupKValues[i], k[i]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fx.groupDColour[i], 1.0f);
            EXPECT_EQ(fx.groupEColour[i], 1.0f);
            EXPECT_EQ(fx.groupFColour[i], 1.0f);
        }
        EXPECT_EQ(fx.viewSetting, int32_t(10 + v));
        EXPECT_EQ(d.device.viewScales[v], 1.0f);
        EXPECT_EQ(d.device.fadeLevels[0][v], 0.0f);
    }
    // The colour multiplier starts with 0 in its last component.
    EXPECT_EQ(d.device.colourMultiplier[3], 0.0f);
}

TEST(ViewEffects, SettersIgnoreViewsOutsideTheTwelve) {
    Device d;
    wsViewEffects before[12];
    std::memcpy(before, d.device.viewEffects, sizeof before);
    const float six[6] = {1, 2, 3, 4, 5, 6};
    const float twelve[12] = {};
    const elVec3 seven[7] = {};
    // 12 is one past the last view, and the large values check that no bound test is thrown off by
    // the sign bit or by wrapping.
    for (uint32_t view : {12u, 13u, 0xFFFFFFFFu, 0x80000000u}) {
        d.device.setEffectGroupA(true, elVec3(1, 2, 3), six, view);
        d.device.setEffectGroupH(true, 1, 2, 3, view, 5);
        d.device.setEffectGroupJ(true, six, view);
        d.device.setEffectGroupG(true, twelve, elVec3(), six, 1.0f, view);
        d.device.setEffectTransforms(1.0f, seven, view);
        d.device.setEffectGroupPEnabled(true, view);
        d.device.setViewSetting(7, view);
        d.device.setViewScale(view, 3.0f);
        // A view out of range reads back as 0.
        EXPECT_EQ(d.device.getViewSetting(view), 0);
    }
    // The whole record array is compared byte for byte, and no change is flagged.
    EXPECT_EQ(std::memcmp(before, d.device.viewEffects, sizeof before), 0);
    EXPECT_EQ(d.device.effectsChanged, 0u);
}

TEST(ViewEffects, GroupValuesLandWhereTheRecordKeepsThem) {
    Device d;
    d.device.setEffectGroupH(true, 1.0f, 2.0f, 3.0f, 0, 5);
    const wsViewEffects& fx = d.device.viewEffects[0];
    EXPECT_EQ(fx.enabled[wsViewEffects::H], 1);
    // The message records the stored order: arguments (a, b, c) land as (b, a, c).
    EXPECT_EQ(fx.groupHValues[0], 2.0f) << "stored as (b, a, c)";
    EXPECT_EQ(fx.groupHValues[1], 1.0f);
    EXPECT_EQ(fx.groupHValues[2], 3.0f);
    EXPECT_EQ(fx.groupHCount, 5);

    const float c4[4] = {0.1f, 0.2f, 0.3f, 0.4f}, c3[3] = {7, 8, 9};
    d.device.setEffectGroupCAlt(true, c4, elVec3(4, 5, 6), c3, 2);
    const wsViewEffects& two = d.device.viewEffects[2];
    // The alternate setter stores mode 1; switching off through the plain setter keeps the values
    // and the mode, while switching on stores mode 0 and the new values.
    EXPECT_EQ(two.groupCMode, 1);
    const float other4[4] = {9, 9, 9, 9};
    d.device.setEffectGroupC(false, other4, elVec3(), c3, 2);
    EXPECT_EQ(two.enabled[wsViewEffects::C], 0);
    EXPECT_EQ(two.groupCMode, 1) << "switching off keeps values and mode";
    EXPECT_EQ(two.groupCValues[0], 0.1f);
    d.device.setEffectGroupC(true, other4, elVec3(), c3, 2);
    EXPECT_EQ(two.groupCMode, 0);
    EXPECT_EQ(two.groupCValues[0], 9.0f);

    const float f7[7] = {1, 2, 3, 4, 5, 6, 7};
    // Seven floats: the first four fill the F colour, the last three the F values, so f7[3] = 4
    // and f7[4..6] = 5..7.
    d.device.setEffectGroupF(true, f7, 3);
    EXPECT_EQ(d.device.viewEffects[3].groupFColour[3], 4.0f);
    EXPECT_EQ(d.device.viewEffects[3].groupFValues[0], 5.0f);
    EXPECT_EQ(d.device.viewEffects[3].groupFValues[2], 7.0f);

    // No view is given, so view 0 is written; the high byte goes to index 0 and the low byte to
    // index 3: 0xFF gives 1, 0x00 gives 0, 0x80 gives 128/255.
    d.device.setEffectGroupDPacked(true, 0xFF000080u);
    EXPECT_EQ(fx.enabled[wsViewEffects::D], 1);
    EXPECT_EQ(fx.groupDColour[0], 1.0f);
    EXPECT_EQ(fx.groupDColour[1], 0.0f);
    EXPECT_NEAR(fx.groupDColour[3], 128.0f / 255.0f, 1e-3f);
}

TEST(ViewEffects, FadeLevelsTakeChannelsZeroAndTwoWithinRange) {
    Device d;
    // The arguments are value, slot, view, channel: channel 1 stores nothing, channels 0 and 2
    // store.
    d.device.setFadeLevel(-1.0f, 1, 3, 1);
    EXPECT_EQ(d.device.fadeLevels[1][3], 0.0f) << "channel 1 changes nothing";
    d.device.setFadeLevel(-1.0f, 1, 3, 2);
    EXPECT_EQ(d.device.fadeLevels[1][3], -1.0f);
    d.device.setFadeLevel(0.5f, 0, 11, 0);
    EXPECT_EQ(d.device.fadeLevels[0][11], 0.5f);
    float before[2][12];
    std::memcpy(before, d.device.fadeLevels, sizeof before);
    // Slot 2, view 12 and slot 0xFFFFFFFF are all out of range, so none of them changes the
    // two-by-twelve table.
    d.device.setFadeLevel(0.25f, 2, 0, 0);
    d.device.setFadeLevel(0.25f, 0, 12, 0);
    d.device.setFadeLevel(0.25f, 0xFFFFFFFFu, 0, 2);
    EXPECT_EQ(std::memcmp(before, d.device.fadeLevels, sizeof before), 0);
}

TEST(ViewEffects, ViewSettingStoresTheWordAndTheDevicesLowByte) {
    Device d;
    // The record keeps the full 0x1ff; the render device keeps only its low byte, 0xff.
    d.device.setViewSetting(0x1ff, 2);
    EXPECT_EQ(d.device.viewEffects[2].viewSetting, 0x1ff);
    EXPECT_EQ(d.device.getViewSetting(2), 0x1ff);
    EXPECT_EQ(d.rd.perViewSettings[2], 0xffu);
    EXPECT_EQ(d.device.getViewSetting(12), 0);
}

TEST(ViewEffects, LevelUnloadClearsSwitchesScalesAndMultiplierButKeepsValues) {
    wsRenderDevice rd;
    RenderThread render(rd.handOver);
    wsGraphicsDevice device;
    device.attachRenderDevice(&rd);
    const float k5[5] = {2, 3, 4, 5, 6};
    device.setEffectGroupK(true, k5, 4);
    device.setEffectGroupPEnabled(true, 4);
    device.setViewSetting(77, 4);
    // Set after setViewSetting so the unload's copy from the render device can be told from the
    // stored 77.
    rd.perViewSettings[4] = 9;
    device.setViewScale(4, 0.5f);
    device.setColourMultiplier(0.1f, 0.2f, 0.3f, 0.4f);
    device.unloadLevelRendering(true, true, true, true);
    const wsViewEffects& fx = device.viewEffects[4];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fx.enabled[i], 0);
    EXPECT_EQ(fx.groupKValues[0], 2.0f) << "values stay";
    EXPECT_EQ(fx.viewSetting, 9) << "copied again from the render device";
    EXPECT_EQ(device.viewScales[4], 1.0f);
    const float m[4] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(device.colourMultiplier[i], m[i]);
    std::vector<RenderThread::Command> sent = render.commands();
    // Exactly one levelUnload command is sent; the three release flags are each 1 here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, wsRenderCommand::levelUnload);
    wsLevelUnloadCommand c;
    std::memcpy(&c, sent[0].bytes.data(), sizeof c);
    EXPECT_EQ(c.releaseShaderLevel + c.releaseShadowLevel + c.releaseTyreTrackLevel, 3);
    int skipped = 0;
    for (const RenderThread::Frame& f : render.frames()) skipped += f.skip;
    // Two frames are drained as skipped before the command is sent.
    EXPECT_EQ(skipped, 2) << "the frames were drained first";
}

TEST(ViewEffects, GroupEWaitsOnlyWhenItsSwitchChanges) {
    wsRenderDevice rd;
    wsGraphicsDevice device;
    device.attachRenderDevice(&rd);
    // No render thread: a wait for the next record would block for ever
    // once the record is in use, so an unchanged switch must not wait.
    rd.handOver.frameFree[0].reset();
    // Both frame records are marked busy, so any wait for one would block.
    rd.handOver.frameFree[1].reset();
    // Group E is already off, so this call returns without waiting and stores nothing, leaving the
    // colour white.
    device.setEffectGroupE(false, 0x11223344u);
    EXPECT_EQ(device.viewEffects[0].groupEColour[0], 1.0f) << "unchanged switch: nothing stored";
    // Frame 0 is freed so the call that switches E on can wait and then store 0xFF000000 as (1, 0,
    // 0, 0).
    rd.handOver.frameFree[0].set();
    device.setEffectGroupE(true, 0xFF000000u);
    EXPECT_EQ(device.viewEffects[0].enabled[wsViewEffects::E], 1);
    EXPECT_EQ(device.viewEffects[0].groupEColour[0], 1.0f);
    EXPECT_EQ(device.viewEffects[0].groupEColour[1], 0.0f);
}

// The sample layout of the hot-seat items and the second touch overlay: every
// element the items ask for exists, and the pieces and regions built from it
// stand on a 1280 x 720 screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "faketouch.h"
#include "game/hud/hotseat/huditemhotseatplayername.h"
#include "game/hud/hotseat/huditemhotseatplayernameoverlay.h"
#include "game/hud/goals/huditemgoalpoints.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/meters/huditemspeedo.h"
#include "game/hud/meters/huditemtokens.h"
#include "game/hud/touch/huditemmobileqel2.h"
#include "hudfakes.h"
#include "hudrig.h"

namespace {

void loadSample(gaLayoutManager& layouts) {
    const char* source = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_TRUE(source);
    for (const char* file : {"/data/scripts/layout/hd/hotseat_touch.lua", "/data/scripts/layout/hd/hud.lua"}) {
        std::ifstream in(std::string(source) + file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << file;
        elScriptContext::initPool();
        elSSP<elScriptContext> c = elScriptContext::create(elResource(""));
        ASSERT_TRUE(c->runChunk(text.data(), text.size(), file));
        layouts.addLayouts(c->getGlobal("layouts"));
    }
}

bool onScreen(const elVec2& p) { return p.x >= 0 && p.x <= 1280 && p.y >= 0 && p.y <= 720; }

TEST(SampleLayout, EveryElementTheItemsNameIsThere) {
    HudRig rig;
    loadSample(*rig.layouts);
    if (HasFatalFailure()) return;
    for (const char* name :
         {"speedo", "compass", "hs_backing", "hs_backingAccent", "hs_BGEndCap", "hs_graphic", "hs_text",
          "hso_textBacking", "hso_textBorder", "hso_textSegment1", "hso_textSegment2", "hso_textSegment3",
          "hso_textGraphic", "hso_textValue", "mi2_glow", "mi2_touchleft", "mi2_touchright", "mi2_touchhandbrakeleft",
          "mi2_touchhandbrakeright", "mi2_touchaircenterctrl", "mi2_brake", "mi2_touchairtrickoneleft",
          "mi2_touchairtricktwoleft", "mi2_touchairtrickthreeleft", "mi2_touchairtrickfourleft",
          "mi2_touchairtrickoneright", "mi2_touchairtricktworight", "mi2_touchairtrickthreeright",
          "mi2_touchairtrickfourright"})
        EXPECT_NE(rig.layouts->find(name), nullptr) << name;
}

// The box a sprite covers on the screen: its region's size on a 1024-pixel
// sheet times its scale, placed by its anchor (0..8 in reading order).
struct Box {
    float left, top, right, bottom;
};
Box boxOf(const elVisual2d& v) {
    const float w = std::fabs(v.uvMax.x - v.uvMin.x) * 1024.0f * v.scale.x;
    const float h = std::fabs(v.uvMax.y - v.uvMin.y) * 1024.0f * v.scale.y;
    const float left = v.position.x - float(v.anchor % 3) * w * 0.5f;
    const float top = v.position.y - float(v.anchor / 3) * h * 0.5f;
    return {left, top, left + w, top + h};
}

// The speedometer's dial, mark and digits stand inside the safe frame of a
// 1280 x 720 screen (7.5 % to 92.5 % across, 5 % to 95 % down), not cut by
// the screen's edge.
TEST(SampleLayout, TheSpeedometerStandsInsideTheSafeFrame) {
    HudRig rig;
    loadSample(*rig.layouts);
    if (HasFatalFailure()) return;
    rig.device.otherTextures = elVec2(1024.0f, 1024.0f);
    gaHUDItemSpeedo speedo(nullptr, 0);
    speedo.create();
    for (elVisual2d* v : {speedo.dialBack.get(), speedo.dialOverlay.get(), speedo.dialMark.get(),
                          speedo.digit[0].get(), speedo.digit[2].get()}) {
        ASSERT_NE(v, nullptr);
        const Box b = boxOf(*v);
        EXPECT_GE(b.left, 96.0f);
        EXPECT_LE(b.right, 1184.0f);
        EXPECT_GE(b.top, 36.0f);
        EXPECT_LE(b.bottom, 684.0f);
    }
    speedo.destroy();
}

bool overlaps(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string describe(const Box& b) {
    return "(" + std::to_string(int(b.left)) + ", " + std::to_string(int(b.top)) + ") - (" +
           std::to_string(int(b.right)) + ", " + std::to_string(int(b.bottom)) + ")";
}

// Events that count tokens show the tokens' panel beside the goal panel (a
// time trial's split time, a points event's total): every piece of it, cut
// from the sheet to its own rectangle (the backing too, whose rectangle the
// layout gives), stands clear of the goal's plates, which hold the goal's
// title, bar, tiers and number, and above the speedometer's dial, inside the
// safe frame.
TEST(SampleLayout, TheTokensPanelStandsClearOfTheGoalPanelAndTheSpeedometer) {
    HudRig rig;
    loadSample(*rig.layouts);
    if (HasFatalFailure()) return;
    rig.device.otherTextures = elVec2(1024.0f, 1024.0f);
    FakeHUDSources sources;
    sources.setGoals(30, 60.0f, 45.0f, 35.0f);
    gaHUDItemTokens tokens(nullptr, 0);
    tokens.create();
    gaHUDItemSpeedo speedo(nullptr, 0);
    speedo.create();
    ASSERT_NE(speedo.dialBack, nullptr);
    const Box dial = boxOf(*speedo.dialBack);
    for (bool splitTime : {true, false}) {
        SCOPED_TRACE(splitTime ? "split time" : "points");
        elSSP<gaHUDItemGoal> goal(splitTime ? static_cast<gaHUDItemGoal*>(new gaHUDItemGoalSplitTime(nullptr, 0))
                                            : new gaHUDItemGoalPoints(nullptr, 0));
        goal->create();
        ASSERT_NE(goal->plate1, nullptr);
        const Box plates = boxOf(*goal->plate1);
        for (elVisual2d* v : {tokens.backing.get(), tokens.panel.get(), tokens.mark.get(), tokens.strip.get(),
                              tokens.unitsDigit.get(), tokens.tensDigit.get(), tokens.symbol.get(), tokens.icon.get()}) {
            ASSERT_NE(v, nullptr);
            const Box b = boxOf(*v);
            EXPECT_FALSE(overlaps(b, plates)) << v->texture.c_str() << " " << describe(b) << " over the goal's plates "
                                              << describe(plates);
            EXPECT_FALSE(overlaps(b, dial)) << v->texture.c_str() << " " << describe(b) << " over the speedometer "
                                            << describe(dial);
            EXPECT_GE(b.left, 96.0f) << describe(b);
            EXPECT_LE(b.right, 1184.0f) << describe(b);
            EXPECT_GE(b.top, 36.0f) << describe(b);
            EXPECT_LE(b.bottom, 684.0f) << describe(b);
        }
        goal->destroy();
    }
    speedo.destroy();
    tokens.destroy();
}

TEST(SampleLayout, HotSeatPiecesAndTouchRegionsStandOnTheScreen) {
    HudRig rig;
    loadSample(*rig.layouts);
    if (HasFatalFailure()) return;
    rig.device.otherTextures = elVec2(1024.0f, 1024.0f);
    gaHotSeatMultiplayerManager::create()->start(2);
    gaHUDItemHotSeatPlayerName banner(nullptr, 0);
    gaHUDItemHotSeatPlayerNameOverlay caption(nullptr, 0);
    banner.create();
    caption.create();
    for (elVisual2d* v : {banner.backing.get(), banner.endCap.get(), banner.icon.get(), caption.textBacking.get(),
                          caption.textBorders[1].get(), caption.textSegments[5].get(), caption.icon.get()}) {
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(onScreen(v->position));
        EXPECT_GT(std::fabs(v->uvMax.y - v->uvMin.y), 0.0f);
    }

    FakeTouchInput input;
    gaEventSetup::create()->driverColour = 3;
    gaHUDGameLink::playerState = [](int32_t) { return 1; };
    gaHUDItemMobileQEL2 panel(nullptr, 0);
    panel.create();
    gaHUDGameLink::playerState = nullptr;
    ASSERT_TRUE(panel.created);
    for (const gaTouchRegion* r : panel.regionList) {
        if (r == &panel.m_steer_alt[0] || r == &panel.m_steer_alt[1]) continue;
        EXPECT_TRUE(onScreen(r->centre)) << r->debugName;
        EXPECT_GT(r->halfSize.x, 0.0f) << r->debugName;
    }
    EXPECT_STRCASEEQ(panel.m_steerRegion_touch[0].addSprite->texture.c_str(), "mobile_add");
    EXPECT_STRCASEEQ(panel.m_steerRegion_touch[0].alphaSprite->texture.c_str(), "mobile_alpha");
    // The two steering sides do not reach the brake in the middle.
    EXPECT_LT(panel.m_steerRegion_touch[0].rect.right, panel.m_brake_region.rect.left);
    EXPECT_GT(panel.m_steerRegion_touch[1].rect.left, panel.m_brake_region.rect.right);
}

}  // namespace

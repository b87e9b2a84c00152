// The per-player HUD and its manager: item masks, the order items are made in,
// hide reasons, transition lengths and the split-screen layout.
#include <gtest/gtest.h>

#include <vector>

#include "game/base/steptime.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/hudmanager.h"
#include "game/hud/huditemstub.h"

namespace {

// A stand-in player: the HUD only holds the pointer.
int g_playerToken = 0;
gaPlayerBase* fakePlayer() { return reinterpret_cast<gaPlayerBase*>(&g_playerToken); }

// Builds an event in mode 1 unless a test gives the mode field itself.
gaHUDEventInfo eventOf(int32_t type, bool hotSeat = false) { return gaHUDEventInfo{1, type, hotSeat}; }

TEST(HudMask, EveryEventTypeNormalAndHotSeat) {
    struct Row {
        uint32_t cleared, added;
    };
    // Each row drops its cleared bits from the base mask, then sets its added bits. For type 0:
    // (0x4830004 & ~0x20000) | 0x8 = 0x481000C.
    const Row rows[32] = {
        {0x20000, 0x8},       {0x20000, 0x110},   {0x20000, 0x110},    {0, 0x220},         {0, 0x110},
        {0, 0x110},           {0x10000, 0x2020},  {0x20000, 0x110},    {0x10000, 0x840},   {0, 0x1080},
        {0, 0x801080},        {0, 0x4008},        {0, 0x480},          {0, 0x2000220},     {0x20000, 0x4000940},
        {0x20000, 0x110},     {0x10000, 0x220},   {0x10000, 0x220},    {0, 0x110},         {0, 0x110},
        {0x10000, 0x840},     {0, 0x510},         {0x20000, 0},        {0x30000, 0x8000220}, {0x30000, 0x8000220},
        {0x30000, 0x800220},  {0, 0x480},         {0x20000, 0x110},    {0x20000, 0x110},   {0, 0x8220},
        {0, 0x8220},          {0x10000, 0x220},
    };
    for (int32_t type = 0; type < 32; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(gaHUD::maskFor(eventOf(type)), (0x4830004u & ~rows[type].cleared) | rows[type].added);
        // Hot-seat events start from the base 0x48D0004 and apply the same row. For type 0 that
        // gives 0x48D0004 | 0x8 = 0x48D000C, because 0x20000 is already clear.
        EXPECT_EQ(gaHUD::maskFor(eventOf(type, true)), (0x48D0004u & ~rows[type].cleared) | rows[type].added);
        // Mode 2 events build the same HUD.
        EXPECT_EQ(gaHUD::maskFor(gaHUDEventInfo{2, type, false}), gaHUD::maskFor(eventOf(type)));
    }
}

TEST(HudMask, HubNoEventAndUnknownType) {
    // Mode 0 gives the fixed mask 0x100000 whatever the type, while modes -1 and 3 give no items
    // at all.
    EXPECT_EQ(gaHUD::maskFor(gaHUDEventInfo{0, 5, false}), 0x100000u);
    EXPECT_EQ(gaHUD::maskFor(gaHUDEventInfo{-1, 5, false}), 0u);
    EXPECT_EQ(gaHUD::maskFor(gaHUDEventInfo{3, 5, false}), 0u);
    // Types outside 0 to 31 get the normal base mask with nothing cleared or added.
    EXPECT_EQ(gaHUD::maskFor(eventOf(40)), 0x4830004u);
    EXPECT_EQ(gaHUD::maskFor(eventOf(-3)), 0x4830004u);
}

// Lists the item ids in the order the HUD stores them.
std::vector<int32_t> idsOf(const gaHUD& hud) {
    std::vector<int32_t> ids;
    for (const auto& item : hud.items) ids.push_back(item->id);
    return ids;
}

TEST(HudItems, GhostDriverWithoutHotSeat) {
    gaHUD hud(0);
    hud.event = eventOf(22);
    // Type 22's mask yields four items in the order listed, and build creates each one. Release
    // then empties the list.
    hud.build(fakePlayer());
    EXPECT_EQ(idsOf(hud), (std::vector<int32_t>{kHUDSpeedo, kHUDPointsLog, kHUDEliminationCountdown, kHUDPressA}));
    for (const auto& item : hud.items) EXPECT_TRUE(item->created);
    hud.release();
    EXPECT_TRUE(hud.items.empty());
}

// A HUD whose mask holds every item id, to see the order they are made in.
class AllItemsHud : public gaHUD {
public:
    AllItemsHud() : gaHUD(0) {}
    // Bits 1 to 29 are set and bit 0 is clear, so 29 ids are asked for.
    uint32_t itemMask() const override { return 0x3FFFFFFEu; }
    std::vector<int32_t> made;

protected:
    // Records each requested id and returns a stub, so the order can be checked without building
    // real items.
    elSSP<gaHUDItem> makeItem(int32_t id) override {
        made.push_back(id);
        return elSSP<gaHUDItem>(new gaHUDItemStub(this, playerIndex, id));
    }
};

TEST(HudItems, CreateOrder) {
    AllItemsHud hud;
    hud.build(fakePlayer());
    // Id 2 comes before 1, the run 16 to 24 and then 28 comes before 8 to 15, and 25, 26, 27 and
    // 29 come last.
    const std::vector<int32_t> order = {2,  1,  3,  4,  5,  6,  7,  16, 17, 18, 19, 20, 21, 22, 23,
                                        24, 28, 8,  9,  10, 11, 12, 13, 14, 15, 25, 26, 27, 29};
    EXPECT_EQ(hud.made, order);
    EXPECT_EQ(idsOf(hud), order);
    // Id 35 was never built, so the lookup gives nullptr.
    EXPECT_EQ(hud.findItem(35), nullptr);
    ASSERT_NE(hud.findItem(9), nullptr);
    EXPECT_EQ(hud.findItem(9)->id, 9);
    hud.release();
}

TEST(HudItems, UnknownPlayerBuildsNothing) {
    gaHUD hud(0);
    hud.event = eventOf(14);
    // A null player builds nothing. setVisible and update must still run on the empty item list.
    hud.build(nullptr);
    EXPECT_TRUE(hud.items.empty());
    hud.setVisible(true, kHUDHideRace, false);
    hud.update();
}

// A built event HUD of stubs (the countdown is left out: its own tests cover it).
class StubHud : public gaHUD {
public:
    StubHud() : gaHUD(0) { event = gaHUDEventInfo{1, 22, false}; }
    // True when no item other than the countdown is in the Hidden state.
    bool shown() const {
        for (const auto& item : items)
            if (item->id != kHUDEliminationCountdown && item->state == gaHUDItem::Hidden) return false;
        return true;
    }

protected:
    elSSP<gaHUDItem> makeItem(int32_t id) override {
        return elSSP<gaHUDItem>(new gaHUDItemStub(this, playerIndex, id));
    }
};

TEST(HudVisibility, ReasonsCombine) {
    StubHud hud;
    hud.build(fakePlayer());
    // Items start hidden; the first request with nothing raised shows them.
    hud.setVisible(true, kHUDHideRace, true);
    EXPECT_TRUE(hud.visible);
    EXPECT_TRUE(hud.shown());

    // Pause and camera cut, then the pause ends: the camera reason is ignored for 3.
    hud.setVisible(false, kHUDHidePause, false);
    EXPECT_FALSE(hud.visible);
    hud.setVisible(false, kHUDHideCamera, false);
    hud.setVisible(true, kHUDHidePause, false);
    EXPECT_TRUE(hud.visible);
    EXPECT_EQ(hud.hideReasons, 1u << kHUDHideCamera);
    // Any other reason sees bit 11 again.
    hud.setVisible(true, kHUDHideIntro, false);
    EXPECT_FALSE(hud.visible);
    hud.setVisible(true, kHUDHideCamera, false);
    EXPECT_TRUE(hud.visible);

    // Two reasons raised, one cleared: still hidden.
    hud.setVisible(false, kHUDHideCrash, false);
    hud.setVisible(false, kHUDHideSpecial, false);
    hud.setVisible(true, kHUDHideCrash, false);
    EXPECT_FALSE(hud.visible);
    hud.setVisible(true, kHUDHideSpecial, false);
    EXPECT_TRUE(hud.visible);

    // A reason never raised on a visible HUD changes nothing.
    std::vector<int32_t> before;
    for (const auto& item : hud.items) before.push_back(item->state);
    // Reason 9 was never raised, so clearing it leaves every item's state as it was.
    hud.setVisible(true, 9, false);
    for (size_t i = 0; i < hud.items.size(); ++i) EXPECT_EQ(hud.items[i]->state, before[i]);

    // Reasons outside the 32-bit mask are ignored.
    hud.setVisible(false, 32, false);
    hud.setVisible(false, -1, false);
    EXPECT_TRUE(hud.visible);
    EXPECT_EQ(hud.hideReasons, 0u);
    hud.release();
}

TEST(HudVisibility, AHudShownBeforeItsItemsExistShowsThemWhenBuiltAndAHideReachesThem) {
    StubHud hud;
    // A request while the level loads, before the items are made.
    hud.setVisible(true, kHUDHideCrash, false);
    ASSERT_TRUE(hud.visible);
    // Items built after an earlier show request come out not Hidden.
    hud.build(fakePlayer());
    ASSERT_FALSE(hud.items.empty());
    for (const auto& item : hud.items) EXPECT_NE(item->state, gaHUDItem::Hidden) << item->id;
    // The race's end hides every one of them.
    hud.setVisible(false, kHUDHideRace, true);
    for (const auto& item : hud.items) EXPECT_EQ(item->state, gaHUDItem::Hidden) << item->id;
    hud.release();
}

TEST(HudVisibility, TransitionLengths) {
    // Pause fades over 0.15 s, a camera cut is instant, race and intro take 1 s, and the instant
    // flag forces 0 in every case.
    EXPECT_FLOAT_EQ(gaHUD::transitionSeconds(kHUDHidePause, false), 0.15f);
    EXPECT_FLOAT_EQ(gaHUD::transitionSeconds(kHUDHideCamera, false), 0.0f);
    EXPECT_FLOAT_EQ(gaHUD::transitionSeconds(kHUDHideRace, false), 1.0f);
    EXPECT_FLOAT_EQ(gaHUD::transitionSeconds(kHUDHideIntro, false), 1.0f);
    EXPECT_FLOAT_EQ(gaHUD::transitionSeconds(kHUDHidePause, true), 0.0f);

    StubHud hud;
    hud.build(fakePlayer());
    hud.setVisible(true, kHUDHidePause, false);
    // Each item takes its duration from the transition length of the reason that caused the
    // request.
    for (const auto& item : hud.items) EXPECT_FLOAT_EQ(item->duration, 0.15f);
    hud.setVisible(false, kHUDHideRace, false);
    hud.setVisible(true, kHUDHideRace, true);
    for (const auto& item : hud.items) EXPECT_FLOAT_EQ(item->duration, 0.0f);
    // An instant show snaps on the next update.
    stepTimeUnscaled = 1.0f / 60.0f;
    hud.update();
    for (const auto& item : hud.items) EXPECT_EQ(item->state, gaHUDItem::Shown);
    EXPECT_FALSE(hud.isAnyItemTransitioning());
    hud.release();
}

TEST(HudManager, SplitLayouts) {
    // On a 1280 × 720 screen the second column starts at 642 (1280 / 2 + 2) and the second row at
    // 362 (720 / 2 + 2).
    struct Case {
        int32_t count;
        bool sideBySide;
        std::vector<elVec2> origins;
        elVec2 scale;
    };
    const Case cases[] = {
        {1, false, {{0, 0}}, {1, 1}},
        {2, true, {{0, 0}, {642, 0}}, {0.5f, 1}},
        {2, false, {{0, 0}, {0, 362}}, {1, 0.5f}},
        {3, false, {{0, 0}, {642, 0}, {0, 362}}, {0.5f, 0.5f}},
        {4, true, {{0, 0}, {642, 0}, {0, 362}, {642, 362}}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        gaHUDManager manager(c.count, elVec2(1280, 720), c.sideBySide, eventOf(22));
        ASSERT_EQ(manager.count, c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_FLOAT_EQ(manager.hud(i)->origin.x, c.origins[i].x);
            EXPECT_FLOAT_EQ(manager.hud(i)->origin.y, c.origins[i].y);
            EXPECT_FLOAT_EQ(manager.hud(i)->scale.x, c.scale.x);
            EXPECT_FLOAT_EQ(manager.hud(i)->scale.y, c.scale.y);
        }
    }
    // The set-up holds up to nine local players; views stop at four.
    gaHUDManager many(9, elVec2(1280, 720), false, eventOf(22));
    EXPECT_EQ(many.count, 4);
    EXPECT_EQ(many.hud(4), nullptr);
}

TEST(HudManager, BuildsBroadcastsAndReleases) {
    gaHUDManager manager(2, elVec2(1280, 720), false, eventOf(22));
    // The null second player maps to -1, and its HUD stays empty while the first gets the four
    // type-22 items.
    gaPlayerBase* players[2] = {fakePlayer(), nullptr};
    manager.build(players, 2);
    EXPECT_EQ(manager.playerMap[0], 0);
    EXPECT_EQ(manager.playerMap[1], -1);
    EXPECT_EQ(manager.hud(0)->items.size(), 4u);
    EXPECT_TRUE(manager.hud(1)->items.empty());
    // The manager passes the hide request to every HUD, including the one without items.
    manager.setVisible(false, kHUDHidePause, true);
    EXPECT_EQ(manager.hud(0)->hideReasons, 1u << kHUDHidePause);
    EXPECT_EQ(manager.hud(1)->hideReasons, 1u << kHUDHidePause);
    // Both calls only need to run without failing on the built and empty HUDs.
    manager.resetItems();
    manager.update();
    // A scene-variant switch builds the same HUDs again.
    manager.rebuild();
    EXPECT_EQ(manager.hud(0)->items.size(), 4u);
    EXPECT_TRUE(manager.hud(1)->items.empty());
    // Release empties each HUD's items but keeps the HUD objects, so hud(0) can still be read.
    manager.release();
    EXPECT_TRUE(manager.hud(0)->items.empty());
}

}  // namespace

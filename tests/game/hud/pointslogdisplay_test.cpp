// What the stunt points log shows: the title's placement, the driver's sheet
// and tint, the score panel by event type, the aging log lines, the rings'
// rhythm, the sparks and the sheet's texture-unit factor.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/names/token.h"
#include "engine/ui/uiitemtext.h"
#include "game/base/steptime.h"
#include "game/stats/msggroupmanager.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/stats/racestats.h"
#include "tests/support/fakegraphicsdevice.h"

namespace {

// World double for the log: stats hands back the one record, eventType and driverColour return the
// public fields, and every other query answers no, zero or nothing.
class quietWorld : public gaPointsLogWorld {
public:
    gaRaceStats record;
    // Colour 0 is the value under which GreenDriverSheetAndTint expects the green driver sheet and
    // tint.
    int32_t colour = 0;
    // Type 5 is the only type tried in SomeEventTypesHaveNoScorePanel that gets a score panel, so
    // the other tests run with a panel by default.
    int32_t type = 5;
    gaRaceStats* stats(int32_t) override { return &record; }
    int32_t vehicleState(int32_t) override { return 0; }
    bool withinStartGrace(int32_t) override { return false; }
    int32_t eventType() override { return type; }
    int32_t driverColour() override { return colour; }
    bool imperialUnits() override { return false; }
    bool raceVoiceFlag() override { return false; }
    void endCombo(int32_t, bool) override {}
    void resetDriverSpecials() override {}
    void playSound(const char*) override {}
    void loadSound(const char*) override {}
    std::string text(const char* key) override {
        // "HUD_Points" yields 40 characters, longer than the 24 the caption keeps, so
        // LiveDigitsAndCaptionAreBounded can see the cut; any other key comes back as itself.
        return std::string(key) == "HUD_Points" ? std::string(40, 'P') : std::string(key);
    }
    // A fixed value, so anything the log draws from random repeats on every run.
    uint32_t random() override { return 0x1234; }
    void clearPrompt() override {}
};

// A sheet whose "ui_cutup" is 2048 wide.
class bigSheetDevice : public FakeGraphicsDevice {
public:
    // Reported as both width and height of "ui_cutup": 2048 is twice the 1024-unit design sheet,
    // and 0 stands for a sheet whose size is unknown.
    float sheet = 2048.0f;
    // Only "ui_cutup" is found; every other name reports not found and leaves w and h untouched.
    bool findTexture(const elTextureResource&, const char* name, float& w, float& h) override {
        if (std::string(name) != "ui_cutup") return false;
        w = h = sheet;
        return true;
    }
};

class PointsLogDisplay : public ::testing::Test {
protected:
    // Registers ids 7 to 10 for event "ev" and enables it, so the log accepts those messages; a
    // 0.02 s step means 50 updates make one second, as the ring test counts.
    void SetUp() override {
        gaMsgGroupManager* g = gaMsgGroupManager::create();
        for (int32_t t : {7, 8, 9, 10}) g->addEntry(t, 2, 0, {"ev"});
        g->enableForEvent("ev");
        stepTimeScaled = stepTimeUnscaled = 0.02f;
    }
    // Destroys the manager singleton and zeroes the step times, so each test starts from the same
    // state.
    void TearDown() override {
        gaMsgGroupManager::destroy();
        stepTimeScaled = stepTimeUnscaled = 0.0f;
    }
    quietWorld world;
};

// titlePlacement fits a title into a screen width: a 400-wide title in 1280 shrinks to 0.65 and
// moves left by half its width (-200); with a live entry that half width is added back, so the
// offset is 0; a 300-wide title keeps scale 1 and offset 0.
TEST(PointsLogTitle, WideTitlesShrinkAndMoveLeft) {
    float scale = 0, offset = 0;
    gaHUDItemPointsLog::titlePlacement(400.0f, 1280.0f, false, scale, offset);
    EXPECT_FLOAT_EQ(0.65f, scale);
    EXPECT_FLOAT_EQ(-200.0f, offset);
    gaHUDItemPointsLog::titlePlacement(400.0f, 1280.0f, true, scale, offset);
    EXPECT_FLOAT_EQ(0.0f, offset);  // a live entry adds half the width
    gaHUDItemPointsLog::titlePlacement(300.0f, 1280.0f, false, scale, offset);
    EXPECT_FLOAT_EQ(1.0f, scale);
    EXPECT_FLOAT_EQ(0.0f, offset);
}

TEST_F(PointsLogDisplay, GreenDriverSheetAndTint) {
    // No HUD and index 0; everything the log reads comes from the world double.
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    EXPECT_EQ(elTextureResource("BE/HUD/driverGreen"), log.textureSet);
    // Each tint channel is an 8-bit value divided by 255.
    EXPECT_FLOAT_EQ(159.0f / 255.0f, log.tint.r);
    EXPECT_FLOAT_EQ(207.0f / 255.0f, log.tint.g);
    EXPECT_FLOAT_EQ(104.0f / 255.0f, log.tint.b);
    log.destroy();
}

// The multiplier's backing lies under its ring, centred with it, and the grace
// time's beside it; every text of the log draws above every sprite of it, so
// the multiplier's figure and the entry's title stand over what they sit on.
TEST_F(PointsLogDisplay, TextsDrawOverTheBackingsRingsAndCaps) {
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    ASSERT_TRUE(log.backing && log.multiplierBacking && log.graceBacking && log.multiplierRing);
    const elVec2 b = log.backing->position;
    // Each backing's cut on the sheet in design pixels (x, y, w, h) and its x offset from the main
    // backing; uv is pixel over 1024, e.g. the multiplier backing spans uv x 0 to 128/1024 =
    // 0.125.
    const struct {
        const elVisual2d* piece;
        float x, y, w, h, dx;
    } backings[] = {{log.multiplierBacking.get(), 0, 345, 128, 128, 400}, {log.graceBacking.get(), 129, 346, 128, 256, 435}};
    for (const auto& c : backings) {
        EXPECT_EQ(elTextureResource("ui_cutup_bg"), c.piece->texture);
        EXPECT_NEAR(c.x / 1024.0f, c.piece->uvMin.x, 1e-6f);
        EXPECT_NEAR(c.y / 1024.0f, c.piece->uvMin.y, 1e-6f);
        EXPECT_NEAR((c.x + c.w) / 1024.0f, c.piece->uvMax.x, 1e-6f);
        EXPECT_NEAR((c.y + c.h) / 1024.0f, c.piece->uvMax.y, 1e-6f);
        // Both backings share the main backing's y and sit 400 and 435 to its right.
        EXPECT_FLOAT_EQ(b.x + c.dx, c.piece->position.x);
        EXPECT_FLOAT_EQ(b.y, c.piece->position.y);
    }
    EXPECT_FLOAT_EQ(log.multiplierRing->position.x, log.multiplierBacking->position.x);
    // Only the first bar, frame piece, digit and spark are taken; each stands for its array.
    std::vector<const elVisual2d*> sprites = {log.backing.get(),        log.panel.get(),        log.multiplierRing.get(),
                                              log.graceRing.get(),      log.endCaps.get(),      log.multiplierBacking.get(),
                                              log.graceBacking.get(),   log.bars[0].get(),      log.framePieces[0].get(),
                                              log.liveDigits[0].get(),  log.counterDigits[0].get(), log.sparks[0].get()};
    for (const elUIItemText* text : {log.title.get(), log.value.get(), log.units.get(), log.multiplierText.get(),
                                     log.caption.get(), log.sideValue.get(), log.lineTexts[0].get()}) {
        ASSERT_TRUE(text);
        for (const elVisual2d* sprite : sprites) {
            ASSERT_TRUE(sprite);
            // A text's effective layer must exceed every sprite's render order; the text is
            // printed on failure.
            EXPECT_GT(text->effectiveLayer(), sprite->renderOrder) << text->text;
        }
    }
    // Hidden with the item.
    log.setVisible(false);
    // setVisible(false) reaches the backings as well as the main pieces.
    EXPECT_FALSE(log.multiplierBacking->shown);
    EXPECT_FALSE(log.graceBacking->shown);
    log.destroy();
    // destroy releases both backings, leaving their pointers empty.
    EXPECT_FALSE(log.multiplierBacking || log.graceBacking);
}

TEST_F(PointsLogDisplay, LiveDigitsAndCaptionAreBounded) {
    // liveDigitsValue clamps to 0..99999: -5 reads 0, 123456 reads 99999, 4321 passes unchanged.
    EXPECT_EQ(0, gaHUDItemPointsLog::liveDigitsValue(-5));
    EXPECT_EQ(99999, gaHUDItemPointsLog::liveDigitsValue(123456));
    EXPECT_EQ(4321, gaHUDItemPointsLog::liveDigitsValue(4321));
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    ASSERT_TRUE(log.caption);
    // The 40-character "HUD_Points" text is cut to its first 24 characters.
    EXPECT_EQ(std::string(24, 'P'), log.caption->text);
    log.destroy();
}

TEST_F(PointsLogDisplay, TheEntryFrameHasTwoBarsSixPiecesAndEndCapsAroundTheBacking) {
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    ASSERT_TRUE(log.backing);
    const elVec2 b = log.backing->position;
    // Bar 0 sits 20 units from the backing's y one way, bar 1 20 units the other.
    const float barY[2] = {20.0f, -20.0f};
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(log.bars[i]) << i;
        EXPECT_EQ(elTextureResource("ui_cutup"), log.bars[i]->texture);
        EXPECT_FLOAT_EQ(b.x, log.bars[i]->position.x);
        EXPECT_FLOAT_EQ(b.y + barY[i], log.bars[i]->position.y);
        // Each bar's region spans 444 of the sheet's 1024 units in x.
        EXPECT_FLOAT_EQ(444.0f / 1024.0f, log.bars[i]->regionUpper.x - log.bars[i]->regionLower.x);
    }
    // Right pieces above the backing, left ones below, mirrored about it.
    const float x[3] = {110, 143, 201}, widths[3] = {23, 28, 77};
    // Pieces 0 to 2 take side +1, 3 to 5 side -1: piece 4, for one, sits at b.x - 143 and b.y + 28
    // with a region 28/1024 wide.
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(log.framePieces[i]) << i;
        const float side = i < 3 ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(b.x + side * x[i % 3], log.framePieces[i]->position.x) << i;
        EXPECT_FLOAT_EQ(b.y - side * 28.0f, log.framePieces[i]->position.y) << i;
        EXPECT_FLOAT_EQ(widths[i % 3] / 1024.0f, log.framePieces[i]->regionUpper.x - log.framePieces[i]->regionLower.x);
    }
    ASSERT_TRUE(log.endCaps);
    EXPECT_EQ(elTextureResource("Endcaps"), log.endCaps->texture);
    // The end caps sheet is split into two columns and sits 420 right of the backing.
    EXPECT_EQ(2, log.endCaps->columns);
    EXPECT_FLOAT_EQ(b.x + 420.0f, log.endCaps->position.x);
    log.destroy();
    // destroy empties the first bar, the last frame piece and the end caps.
    EXPECT_FALSE(log.bars[0] || log.framePieces[5] || log.endCaps);
}

// Every piece cut from the sheet draws just its own rectangle: a sprite that
// drew the whole sheet would squeeze every icon and glyph into its bar.
TEST_F(PointsLogDisplay, EveryPieceDrawsItsOwnRectangleOfTheSheet) {
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    // Each piece carries a name so a failing expectation says which one.
    std::vector<std::pair<std::string, elVisual2d*>> pieces = {{"backing", log.backing.get()},
                                                                {"panel", log.panel.get()}};
    for (int32_t i = 0; i < 2; ++i) pieces.emplace_back("bar " + std::to_string(i), log.bars[i].get());
    for (int32_t i = 0; i < 6; ++i) pieces.emplace_back("piece " + std::to_string(i), log.framePieces[i].get());
    for (int32_t i = 0; i < 12; ++i) pieces.emplace_back("spark " + std::to_string(i), log.sparks[i].get());
    for (const auto& [name, v] : pieces) {
        ASSERT_TRUE(v) << name;
        // A piece's uv rectangle must equal its region on the sheet, corner by corner.
        EXPECT_FLOAT_EQ(v->regionLower.x, v->uvMin.x) << name;
        EXPECT_FLOAT_EQ(v->regionLower.y, v->uvMin.y) << name;
        EXPECT_FLOAT_EQ(v->regionUpper.x, v->uvMax.x) << name;
        EXPECT_FLOAT_EQ(v->regionUpper.y, v->uvMax.y) << name;
    }
    // The bars are the strip at the sheet's top: 444 x 4 design pixels from (260, 0).
    EXPECT_FLOAT_EQ(260.0f / 1024.0f, log.bars[0]->uvMin.x);
    // uvMax.y of 4/1024 is the strip's 4-pixel height measured from y 0.
    EXPECT_FLOAT_EQ(4.0f / 1024.0f, log.bars[0]->uvMax.y);
    log.destroy();
}

TEST_F(PointsLogDisplay, SomeEventTypesHaveNoScorePanel) {
    // Only type 5 builds the panel and the counter digits; 0, 10, 29 and 30 build neither.
    for (int32_t type : {0, 10, 29, 30, 5}) {
        world.type = type;
        gaHUDItemPointsLog log(nullptr, 0, &world);
        log.create();
        const bool panel = type == 5;
        EXPECT_EQ(panel, log.panel.get() != nullptr) << type;
        EXPECT_EQ(panel, log.counterDigits[0].get() != nullptr) << type;
        // reset and update run with the pieces missing and carry no expectation: the case passes
        // as long as they complete.
        log.visible = 1;
        log.reset();  // every step skips the missing pieces
        log.update();
        log.destroy();
    }
}

TEST_F(PointsLogDisplay, OlderLinesFadeAndShrinkStepByStep) {
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    // The log is made visible and reset before anything is posted to it.
    log.visible = 1;
    log.reset();
    // Lines only: every message arrives behind a live entry.
    float live = 1.0f;
    // Id 40 is registered here because SetUp registered only 7 to 10; posting it with a pointer to
    // live makes it the live entry, so 7 to 10 go to the lines.
    gaMsgGroupManager::instance()->addEntry(40, 2, 0, {"ev"});
    gaMsgGroupManager::instance()->enableForEvent("ev");
    log.postMessage(40, 0, &live);
    // The four line messages are posted with 10 as their second argument and no value pointer.
    for (int32_t id : {7, 8, 9, 10}) log.postMessage(static_cast<uint32_t>(id), 10, nullptr);
    // The writer waits for each line's tweens (the side value's second).
    for (int32_t i = 0; i < 400 && !(log.logQueue.empty() && log.lineTweens.tweens.empty()); ++i) log.update();
    // The loop above stops after 400 updates (8 s at 0.02 s) at the latest; an empty queue shows
    // the writer drained all four messages within that bound.
    EXPECT_TRUE(log.logQueue.empty());
    // Slots are written 3, 2, 1, 0: slot 0 is the newest, slot 3 three places back.
    const float alphas[4] = {1.0f, 0.8f, 0.4f, 0.0f};
    // Older slots are fainter and smaller: slot 1 at 0.8 and 0.85, slot 2 at 0.4 and 0.75, slot 3
    // fully transparent at 0.65; slot 0 is not checked.
    const float scales[4] = {1.0f, 0.85f, 0.75f, 0.65f};
    for (int32_t slot : {1, 2, 3}) {
        ASSERT_TRUE(log.lineTexts[slot]);
        EXPECT_FLOAT_EQ(alphas[slot], log.lineTexts[slot]->colour.a) << slot;
        EXPECT_FLOAT_EQ(scales[slot], log.lineTexts[slot]->scale.x) << slot;
    }
    // Slot 3 has been placed at a real y, and that y is greater than slot 1's.
    EXPECT_GT(log.lineTexts[3]->position.y, -1e9f);
    EXPECT_GT(log.lineTexts[3]->position.y, log.lineTexts[1]->position.y);
    log.destroy();
}

TEST_F(PointsLogDisplay, RingsRebuildAtMostFifteenTimesASecond) {
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    log.visible = 1;
    log.reset();
    // Counting starts after reset, so builds made by create and reset are left out.
    const int32_t before = log.ringBuilds;
    for (int32_t i = 0; i < 50; ++i) log.update();  // one second at 50 frames
    const int32_t builds = log.ringBuilds - before;
    EXPECT_LE(builds, 2 * 15);  // each ring at most 15 times
    // Two rings over one second at 50 frames: at most 15 each gives 30; a rebuild every fourth
    // frame gives 12 or 13 each, so at least 24.
    EXPECT_GE(builds, 2 * 12);  // every fourth frame of 0.02 s
    log.destroy();
}

TEST_F(PointsLogDisplay, ABankWhileSparksFlyStartsNoBurst) {
    gaHUDItemPointsLog log(nullptr, 0, &world);
    log.create();
    log.visible = 1;
    log.chainPoints = 10;
    // Committing a 10-point chain starts one tween for each of the 12 sparks.
    log.commitChain(true);
    const size_t sparks = log.burstTweens.tweens.size();
    EXPECT_EQ(12u, sparks);
    log.chainPoints = 10;
    log.commitChain(true);
    // A second commit while those tweens run adds none.
    EXPECT_EQ(sparks, log.burstTweens.tweens.size());
    log.destroy();
}

TEST_F(PointsLogDisplay, TheBigSheetDoublesTextureUnitsAndSizeZeroStaysUnknown) {
    {
        // The log is created while this device exists, so create reads the sheet size it reports.
        bigSheetDevice device;
        gaHUDItemPointsLog log(nullptr, 0, &world);
        log.create();
        // A 2048 sheet over the 1024 design gives factor 2, doubling the panel's x from -580 to
        // -1160.
        EXPECT_FLOAT_EQ(2.0f, log.sheetFactor);
        EXPECT_FLOAT_EQ(-580.0f * 2.0f, log.panel->position.x);
        log.destroy();
    }
    {
        bigSheetDevice device;
        device.sheet = 0.0f;
        gaHUDItemPointsLog log(nullptr, 0, &world);
        log.create();
        // Size 0 leaves the factor at 0 and the panel at its unscaled -580.
        EXPECT_FLOAT_EQ(0.0f, log.sheetFactor);
        EXPECT_FLOAT_EQ(-580.0f, log.panel->position.x);
        log.destroy();
    }
}

}  // namespace

// The UI sprite table: screen-shaped rows, copies, mirrored and focus-only
// rows, the yes/no prompt places, the menu sounds, the ticked-toggle test and
// the swipe detector.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/inputdevicetouch.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/audio/audiogame.h"
#include "game/ui/uispritetable.h"
#include "support/fakegraphicsdevice.h"
#include "tests/engine/ui/uiinputdoubles.h"

namespace {

struct Table {
    FakeGraphicsDevice gd;
    UISoundLog sounds;
    elUIManager* ui;
    gaUISpriteTable* table;
    Table(float w, float h) : gd(w, h) {
        ui = elUIManager::createInstance();
        table = gaUISpriteTable::create();
    }
    ~Table() {
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
    }
};

// Compares texture set, texture, size and the raw words, but not the per-state values.
bool sameRow(const elUISpriteDef& a, const elUISpriteDef& b) {
    return a.textureSet == b.textureSet && a.texture == b.texture && a.width == b.width && a.height == b.height &&
           std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

// The test sets the five points' held flags and positions directly; begin and end never report, so
// the swipe detector works from the held state alone.
class TouchPad : public elInputDeviceTouch {
public:
    bool held[5] = {};
    elVec2 at[5];
    bool touchBegan(int) override { return false; }
    bool touchEnded(int) override { return false; }
    bool touchHeld(int i) override { return held[i]; }
    void getTouchPosition(elVec2& out, int i) override { out = at[i]; }
    void getMotion(float out[3]) override { out[0] = out[1] = out[2] = 0; }
    void configureTouch(int, int) override {}
    void configureMotion(int, int, float) override {}
};

class TouchDevice : public UIFakeDevice {
public:
    TouchPad* touch = nullptr;
    elInputDeviceTouch* getTouchDevice() override { return touch; }
};

// Registers itself as the input manager singleton for its lifetime and returns the same device for
// every index.
class TouchInput : public elInputManager, public elSingleton<elInputManager> {
public:
    TouchDevice device;
    TouchInput() : elSingleton<elInputManager>(this) {}
    elInputDevice* getDevice(int) override { return &device; }
    int getPlatformIndex(int) override { return -1; }
    bool isInputAvailable() override { return true; }
    bool isInputReady() override { return true; }
    void setActiveDevices(unsigned) override {}
    unsigned getActiveDevices() override { return 1; }
    void update() override {}
};

class StepLink : public gaAudioGame {
public:
    // The step time the swipe detector divides motion by: with 1 s, a move of N units is a speed
    // of N units per second.
    float dt = 1.0f;
    float realStepTime() override { return dt; }
};

}  // namespace

TEST(UISpriteTable, ScreenShapedRowsCopiesAndPlaces) {
    {
        // The wide table lives in its own scope so that its singletons are destroyed before the
        // 1024 by 768 table is created.
        Table wide(1280, 720);
        const elUISpriteDef* rows = wide.table->rows;
        EXPECT_EQ(wide.ui->spriteEntries, rows);
        EXPECT_EQ(rows[527].textureSet, elTextureResource("Common/ControllerGraphics/HD/Ps3"));
        EXPECT_FLOAT_EQ(rows[528].width, 600.0f);
        EXPECT_FLOAT_EQ(rows[528].height, 400.0f);
        // Rows 514 to 517 are copies of rows 510 to 513.
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(sameRow(rows[510 + k], rows[514 + k])) << k;
        EXPECT_FLOAT_EQ(yesButtonPosition.x, 1010.0f);
        EXPECT_FLOAT_EQ(yesButtonPosition.y, 636.0f);
        EXPECT_FLOAT_EQ(noButtonPosition.x, 106.0f);
        EXPECT_FLOAT_EQ(noButtonPosition.y, 636.0f);
        EXPECT_FLOAT_EQ(wide.ui->cursorOffsets[3][1], 28.0f);
        EXPECT_FLOAT_EQ(rows[186].width, 1280.0f);
        // Row 82 is 27.3% of the screen width.
        EXPECT_FLOAT_EQ(rows[82].width, 0.273f * 1280.0f);
        // Mirrored rows; the focus-only bar; the scroll arrows.
        for (int r : {54, 119, 423, 424, 425, 524})
            for (int s = 0; s < 4; ++s) {
                EXPECT_FLOAT_EQ(rows[r].states[s][0], 1.0f) << r;
                EXPECT_FLOAT_EQ(rows[r].states[s][2], 0.0f) << r;
            }
        for (int r : {459, 476}) {
            EXPECT_FLOAT_EQ(rows[r].states[0][2], 0.0f);
            EXPECT_FLOAT_EQ(rows[r].states[1][2], 1.0f);
            EXPECT_FLOAT_EQ(rows[r].states[2][2], 0.0f);
        }
        EXPECT_FLOAT_EQ(rows[58].states[2][0], 0.5f);
        EXPECT_FLOAT_EQ(rows[59].states[0][1], 1.0f);
        EXPECT_FLOAT_EQ(rows[59].states[0][3], 0.0f);
        EXPECT_TRUE(rows[130].animated);
        EXPECT_TRUE(rows[255].visualFlag);
        EXPECT_FALSE(rows[275].visualFlag);
        EXPECT_EQ(rows[260].texture, elTextureResource("driver_5"));
        EXPECT_EQ(rows[490].texture, elTextureResource("Ava4"));
        EXPECT_FALSE(rows[0].textureSet.isValid());
        // The five menu sounds, preloaded in order.
        ASSERT_EQ(wide.sounds.preloaded.size(), 5u);
        EXPECT_EQ(wide.sounds.preloaded[1], elAudioName("UI/MenuNav/Back"));
        EXPECT_EQ(wide.ui->errorSound, elAudioName("UI/MenuNav/Error"));
        // Switching the navigation sounds clears the confirm sound and preloads nothing new.
        setMenuNavigationSounds(true);
        EXPECT_FALSE(wide.ui->confirmSound.isValid());
        EXPECT_EQ(wide.sounds.preloaded.size(), 5u);
    }
    Table narrow(1024, 768);
    // A 4:3 screen picks the 4_3 texture set and different sizes.
    EXPECT_EQ(narrow.table->rows[530].textureSet, elTextureResource("Common/ControllerGraphics/4_3/X360"));
    EXPECT_FLOAT_EQ(narrow.table->rows[530].width, 620.0f);
}

TEST(UISpriteTable, CheckSpriteTest) {
    Table t(1280, 720);
    elSSP<elUIScreen> screen(new elUIScreen(nullptr, 0));
    screen->addItem(t.ui->createSprite(elVec2(0, 0), 18, 0, 5));
    screen->addItem(t.ui->createSprite(elVec2(0, 0), 19, 0, 6));
    screen->addItem(elSSP<elUIItem>(new elUIItem(7, kUIItemPlain, 0, 0, 1, 1)));
    // Item 5 uses sprite row 18, which counts as showing the check; row 19 does not. A plain item
    // and an absent id also give false.
    EXPECT_TRUE(isItemShowingCheckSprite(screen, 5));
    EXPECT_FALSE(isItemShowingCheckSprite(screen, 6));
    EXPECT_FALSE(isItemShowingCheckSprite(screen, 7));
    EXPECT_FALSE(isItemShowingCheckSprite(screen, 99));
}

TEST(UISpriteTable, SwipeOncePerTouchTiesToTheLowerIndex) {
    Table t(1280, 720);
    TouchInput input;
    StepLink link;
    gaSetAudioGameLink(&link);
    gaUISpriteTable& table = *t.table;
    // 8 means no swipe.
    EXPECT_EQ(table.getSwipeDirection(), 8);  // no touch part yet
    TouchPad pad;
    input.device.touch = &pad;
    table.resetSwipe();
    // Two points appear together: armed, no motion yet.
    pad.held[0] = pad.held[1] = true;
    pad.at[0] = elVec2(100, 300);
    pad.at[1] = elVec2(120, 300);
    EXPECT_EQ(table.getSwipeDirection(), 8);
    // 1500 units right in one second: faster than the 1468.6 diagonal.
    pad.at[0].x += 1500;
    pad.at[1].x += 1500;
    EXPECT_EQ(table.getSwipeDirection(), 2);
    pad.at[0].x -= 1500;
    pad.at[1].x -= 1500;
    EXPECT_EQ(table.getSwipeDirection(), 8);  // not again in the same touch
    pad.held[0] = pad.held[1] = false;
    EXPECT_EQ(table.getSwipeDirection(), 8);
    // A new touch: exactly between right and down-right reports right.
    pad.held[0] = true;
    pad.at[0] = elVec2(0, 0);
    EXPECT_EQ(table.getSwipeDirection(), 8);
    const float a = 0.39269908f;  // 22.5 degrees
    // At 22.5 degrees the point lies on the boundary between the right and down-right sectors, and
    // the tie goes to right (2), the lower index. The distance of 2000 in 1 s is above the
    // threshold.
    pad.at[0] = elVec2(2000 * std::cos(a), 2000 * std::sin(a));
    EXPECT_EQ(table.getSwipeDirection(), 2);
    // A step of no time reports nothing.
    pad.held[0] = false;
    // Releasing ends the touch so the next press arms a new one at the origin.
    table.getSwipeDirection();
    pad.held[0] = true;
    pad.at[0] = elVec2(0, 0);
    table.getSwipeDirection();
    link.dt = 0.0f;
    pad.at[0] = elVec2(5000, 0);
    // With a zero step time, even 5000 units reports no swipe.
    EXPECT_EQ(table.getSwipeDirection(), 8);
    // Clears the link so nothing keeps pointing at this stack object after the test.
    gaSetAudioGameLink(nullptr);
}

// The confirm pop-up on the real state manager: input only once the box is open,
// the default answer, prompts instead of buttons, the fade before leaving, the
// linked buttons, the number picker and what survives exit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/base/statemanager.h"
#include "game/flow/states/standinstate.h"
#include "game/base/steptime.h"
#include "game/menus/common/menutext.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/ui/popupgrid.h"
#include "tests/game/menus/menuworld.h"

namespace {

struct confirmWorld : menuWorld {
    gaStateManager* states;
    gaConfirmMenu* menu;
    explicit confirmWorld(int32_t opener = kStatePause) {
        stepTimeUnscaled = 0.1f;
        states = gaStateManager::create();
        menu = new gaConfirmMenu();
        states->replaceState(menu);
        // Callers without a state of their own yet.
        for (int32_t id : {3, 23})
            if (!states->getState(id)) states->replaceState(new gaStandInState("caller", id, 0));
        states->requestState(opener);
        states->update();
    }
    ~confirmWorld() { gaStateManager::destroy(); }
    void open() {
        states->requestState(kStateConfirm);
        step(0);
    }
    // One sub-step with these buttons held (pressed when they were not before).
    void step(unsigned buttons) {
        input.step();
        pad().buttons = buttons;
        states->update();
    }
    void waitOpen() {
        for (int i = 0; i < 10 && menu->box && menu->box->animState != gaUIPopUpGrid::kOpen; ++i) step(0);
        ASSERT_EQ(menu->box->animState, gaUIPopUpGrid::kOpen);
        // The next update shows what waits for the open box.
        step(0);
    }
    int32_t runUntilLeft(int32_t frames = 20) {
        for (int i = 0; i < frames && states->currentId() == kStateConfirm; ++i) step(0);
        return states->currentId();
    }
};

}  // namespace

TEST(ConfirmMenu, OpensBeforeItListensAndDefaultsToNo) {
    confirmWorld w;
    w.open();
    ASSERT_EQ(w.states->currentId(), kStateConfirm);
    EXPECT_EQ(w.menu->screen->getSelectedItemId(), kNoButtonId);
    // A press while the box opens is not an answer.
    w.step(elButtonA);
    EXPECT_FALSE(w.menu->leavePending);
    w.waitOpen();
    EXPECT_TRUE(w.menu->yesButton->isVisible());
    w.step(elButtonA);
    EXPECT_TRUE(w.menu->leavePending);
    EXPECT_FALSE(w.menu->answeredYes);
    EXPECT_EQ(w.runUntilLeft(), kStatePause);
    EXPECT_EQ(w.sounds.count("UI/MenuNav/UI_Confirm"), 1);
}

TEST(ConfirmMenu, PromptsInsteadOfButtonsAnswerYesAndNo) {
    const struct {
        unsigned button;
        bool yes;
    } cases[] = {{elButtonA, true}, {elButtonB, false}};
    for (const auto& c : cases) {
        confirmWorld w;
        w.menu->showYes = w.menu->showNo = false;
        w.menu->withSelectBar = w.menu->withBackBar = true;
        w.menu->yesState = kStateHub;
        w.open();
        w.waitOpen();
        EXPECT_TRUE(w.menu->selectBar.label->isVisible());
        EXPECT_TRUE(w.menu->backBar.label->isVisible());
        w.step(c.button);
        EXPECT_EQ(w.menu->answeredYes, c.yes);
        EXPECT_FALSE(w.menu->selectBar.label->isVisible());
        EXPECT_EQ(w.runUntilLeft(), c.yes ? kStateHub : kStatePause);
        // Exit keeps the answer and the bar flags for the caller.
        EXPECT_EQ(w.menu->answeredYes, c.yes);
        EXPECT_TRUE(w.menu->withSelectBar);
        EXPECT_TRUE(w.menu->showYes);
        EXPECT_EQ(w.menu->yesState, gaConfirmMenu::kNoState);
    }
}

TEST(ConfirmMenu, YesWithFadeLeavesOnlyAfterTheBoxClosedAndTheFadeEnded) {
    confirmWorld w;
    w.menu->fadeOnYes = true;
    std::strcpy(w.menu->titleText, "abc");
    w.menu->showTitle = true;
    w.open();
    w.waitOpen();
    w.menu->screen->selectItemById(kYesButtonId);
    w.step(elButtonA);
    ASSERT_TRUE(w.menu->answeredYes);
    w.step(0);
    w.host.fading = true;
    ASSERT_EQ(w.host.fades.size(), 1u);
    EXPECT_EQ(w.host.fades[0], "0 -1 0.300000");
    for (int i = 0; i < 10; ++i) w.step(0);
    EXPECT_EQ(w.states->currentId(), kStateConfirm);
    w.host.fading = false;
    EXPECT_EQ(w.runUntilLeft(), kStatePause);
    EXPECT_STREQ(w.menu->titleText, "abc");
}

TEST(ConfirmMenu, CallersThatLinkTheButtons) {
    const struct {
        int32_t opener;
        bool linked;
    } cases[] = {{3, true}, {kStatePause, true}, {23, true}, {kStateHub, false}};
    for (const auto& c : cases) {
        confirmWorld w(c.opener);
        w.open();
        for (int32_t n : w.menu->yesButton->neighbourIds) EXPECT_EQ(n, c.linked ? kNoButtonId : -1) << c.opener;
        for (int32_t n : w.menu->noButton->neighbourIds) EXPECT_EQ(n, c.linked ? kYesButtonId : -1) << c.opener;
    }
}

TEST(ConfirmMenu, NumberPickerAndAnEmptyRange) {
    {
        confirmWorld w;
        w.menu->showNumber = true;
        w.menu->numberMin = 2;
        w.menu->numberMax = 4;
        w.menu->numberDefault = 2;
        w.menu->showYes = false;
        w.menu->withSelectBar = true;
        w.open();
        ASSERT_TRUE(w.menu->numberSelector);
        EXPECT_EQ(w.menu->numberSelector->options.size(), 3u);
        // The number stands alone between its arrows: no frame picture (the
        // plain block would show as a white square) and the value on the
        // picker's own centre line.
        const elUIItemSelect& picker = *w.menu->numberSelector;
        ASSERT_TRUE(picker.frameSprite);
        for (const elUIItem::VisualEntry& v : picker.frameSprite->visuals)
            EXPECT_FALSE(v.spriteDef && v.spriteDef->texture.isValid()) << v.spriteDef->texture.c_str();
        ASSERT_TRUE(picker.valueText && picker.leftArrow && picker.rightArrow);
        EXPECT_FLOAT_EQ(picker.valueText->position.x, 0.0f);
        EXPECT_FLOAT_EQ(picker.valueText->position.y, picker.leftArrow->position.y);
        EXPECT_FLOAT_EQ(picker.leftArrow->position.x, -picker.rightArrow->position.x);
        w.waitOpen();
        w.step(elButtonA);
        EXPECT_TRUE(w.menu->numberChosen);
        EXPECT_EQ(w.menu->chosenNumber, 2);
    }
    {
        // A maximum below the minimum builds no picker; the pop-up still answers.
        confirmWorld w;
        w.menu->showNumber = true;
        w.menu->numberMin = 4;
        w.menu->numberMax = 2;
        w.open();
        EXPECT_FALSE(w.menu->numberSelector);
        w.waitOpen();
        w.step(elButtonB);
        EXPECT_EQ(w.runUntilLeft(), kStatePause);
    }
}

// The box's panel darkens the whole view behind it, three quarters of the way
// to black, before it is drawn; other panels of the same kind do not.
TEST(ConfirmMenu, ThePanelDarkensWhatItStandsOver) {
    confirmWorld w;
    w.open();
    ASSERT_TRUE(w.menu->box && w.menu->box->gridPiece);
    EXPECT_EQ(w.menu->box->gridPiece->backdropFadeOn, 1);
    EXPECT_FLOAT_EQ(w.menu->box->gridPiece->backdropFade, -0.75f);
    gaUIPopUpGrid other(640.0f, 360.0f, 200.0f, 100.0f);
    ASSERT_TRUE(other.gridPiece);
    EXPECT_EQ(other.gridPiece->backdropFadeOn, 0);
}

TEST(ConfirmMenu, LongTextsAreCutToTheirBuffers) {
    gaConfirmMenu menu;
    const std::string longText(400, 'x');
    const struct {
        char* buffer;
        size_t size;
        size_t kept;
    } cases[] = {{menu.titleText, sizeof menu.titleText, 255}, {menu.messageText, sizeof menu.messageText, 319},
                 {menu.infoText, sizeof menu.infoText, 255}, {menu.extraText, sizeof menu.extraText, 319}};
    for (const auto& c : cases) {
        copyMenuText(c.buffer, c.size, longText.c_str());
        EXPECT_EQ(std::strlen(c.buffer), c.kept);
    }
    copyMenuText(menu.titleText, sizeof menu.titleText, nullptr);
    EXPECT_STREQ(menu.titleText, "");
}

// A line set at a fixed place below the centre (the token balance of the
// purchase pop-ups) stands inside the box: the box grows past it by a margin
// when the texts alone made it shorter, and keeps its height when the line
// already lies inside.
TEST(ConfirmMenu, ABoxReachesPastItsLineAtASetPlace) {
    const auto boxHeight = [](bool customInfo, float infoY) {
        confirmWorld w;
        w.menu->customSize = true;
        w.menu->boxSize = elVec2(532.0f, 80.0f);
        std::strcpy(w.menu->messageText, "Buy it?");
        w.menu->showMessage = true;
        std::strcpy(w.menu->infoText, "Tokens: 0");
        w.menu->showInfo = true;
        w.menu->customInfoPos = customInfo;
        w.menu->infoPos = elVec2(0.0f, infoY);
        w.open();
        return w.menu->box ? w.menu->box->size.y : 0.0f;
    };
    const float plain = boxHeight(false, 0.0f);
    ASSERT_GT(plain, 0.0f);
    ASSERT_LT(plain, 2.0f * 115.0f);
    EXPECT_FLOAT_EQ(boxHeight(true, 0.2f * plain), plain);
    EXPECT_GE(boxHeight(true, 115.0f), 2.0f * (115.0f + 8.0f));
    // Above the centre counts the same way.
    EXPECT_GE(boxHeight(true, -115.0f), 2.0f * (115.0f + 8.0f));
}

// The number picker from the pad's or the keyboard's arrows: right steps up,
// left steps down, each press one step; confirm takes the number shown.
TEST(ConfirmMenu, TheNumberPickerFollowsTheArrows) {
    const struct {
        std::vector<unsigned> presses;
        int32_t chosen;
    } cases[] = {
        {{elButtonRight}, 3},
        {{elButtonRight, elButtonRight}, 4},
        {{elButtonRight, elButtonRight, elButtonLeft}, 3},
        {{elButtonLeft}, 4},  // wraps from the smallest to the largest
    };
    for (const auto& c : cases) {
        confirmWorld w;
        w.menu->showNumber = true;
        w.menu->numberMin = 2;
        w.menu->numberMax = 4;
        w.menu->numberDefault = 2;
        w.menu->showYes = w.menu->showNo = false;
        w.menu->withSelectBar = w.menu->withBackBar = true;
        w.open();
        w.waitOpen();
        for (unsigned press : c.presses) {
            w.step(press);
            for (int i = 0; i < 8; ++i) w.step(0);
        }
        w.step(elButtonA);
        EXPECT_TRUE(w.menu->numberChosen);
        EXPECT_EQ(w.menu->chosenNumber, c.chosen) << c.presses.size() << " presses";
    }
}

// The load/save prompt's buttons: the one the confirm button takes stands out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/loading/loadsaveprompt.h"
#include "game/ui/popupgrid.h"
#include "support/fakeinput.h"

namespace {

// Looks the id up among the prompt panel's items and casts to a text item; the cast yields null
// when the item is not text, and the caller's ASSERT stops the test before such a null is read.
elUIItemText* buttonOf(gaLoadSavePrompt& prompt, int32_t id) {
    return dynamic_cast<elUIItemText*>(prompt.panel->findById(id).get());
}

TEST(LoadSavePrompt, TheSelectedAnswerIsDrawnInTheHighlightColourAndTheOtherIsNot) {
    // The prompt starts with the first button selected, which is why yes is highlighted before any
    // input.
    gaLoadSavePrompt prompt("QueryCreateSave", "yesText", "noText");
    elUIItemText* yes = buttonOf(prompt, gaLoadSavePrompt::kButtonFirst);
    elUIItemText* no = buttonOf(prompt, gaLoadSavePrompt::kButtonSecond);
    ASSERT_TRUE(yes && no && yes->glyphGroup && no->glyphGroup);
    auto highlighted = [](const elUIItemText* b) {
        return b->glyphGroup->colour.y < 0.7f && b->glyphGroup->colour.z < 0.3f;  // orange, not white
    };
    EXPECT_TRUE(highlighted(yes));
    EXPECT_FALSE(highlighted(no));
    // Moving the selection through the screen must move the colour with it: the highlight follows
    // the selected item, not a fixed button.
    prompt.screen->selectItemById(gaLoadSavePrompt::kButtonSecond);
    EXPECT_FALSE(highlighted(yes));
    EXPECT_TRUE(highlighted(no));
}


// The prompt read from a pad or the keyboard: the arrows move between the two
// answers and confirm takes the focused one; back answers with the second.
struct promptAnswerCase {
    // Becomes the test's name suffix, so each case's name must be unique and usable in a test
    // name.
    const char* name;
    std::vector<unsigned> presses;  // one frame each
    // The button id the prompt should report; kButtonSecond for every case that ends with back.
    int32_t answer;
};

class LoadSavePromptAnswer : public ::testing::TestWithParam<promptAnswerCase> {};

TEST_P(LoadSavePromptAnswer, ConfirmTakesTheFocusedAnswer) {
    // The prompt is fed through device 0 of this fake: each press sets both its pressed and held
    // masks.
    FakeInputManager input;
    gaLoadSavePrompt prompt("QueryCreateSave", "yesText", "noText");
    // Let the panel open first.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(prompt.update(1.0f / 60.0f), -1);
    // Stays -1 until update reports a button; update returns -1 on every frame without an answer.
    int32_t answer = -1;
    for (unsigned press : GetParam().presses) {
        input.devices[0].pressed = press;
        input.devices[0].buttons = press;
        const int32_t id = prompt.update(1.0f / 60.0f);
        // Only the first reported id is kept, so a later frame cannot overwrite the answer.
        if (id != -1 && answer == -1) answer = id;
        // Releasing before the idle frames lets the next press count as a fresh press; an answer
        // reported during those frames still counts.
        input.devices[0].pressed = input.devices[0].buttons = 0;
        for (int i = 0; i < 3; ++i) {
            const int32_t later = prompt.update(1.0f / 60.0f);
            if (later != -1 && answer == -1) answer = later;
        }
    }
    EXPECT_EQ(answer, GetParam().answer);
}

// Right moves focus to the second button and left back to the first, so RightThenConfirm answers
// kButtonSecond and RightLeftThenConfirm kButtonFirst; back answers kButtonSecond whatever is
// focused.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoadSavePromptAnswer,
    ::testing::Values(promptAnswerCase{"ConfirmAtOnce", {elButtonA}, gaLoadSavePrompt::kButtonFirst},
                      promptAnswerCase{"Back", {elButtonB}, gaLoadSavePrompt::kButtonSecond},
                      promptAnswerCase{"RightThenConfirm", {elButtonRight, elButtonA}, gaLoadSavePrompt::kButtonSecond},
                      promptAnswerCase{"RightLeftThenConfirm", {elButtonRight, elButtonLeft, elButtonA},
                                       gaLoadSavePrompt::kButtonFirst},
                      promptAnswerCase{"RightThenBack", {elButtonRight, elButtonB}, gaLoadSavePrompt::kButtonSecond}),
    [](const ::testing::TestParamInfo<promptAnswerCase>& info) { return std::string(info.param.name); });

}  // namespace

// The load/save prompt's buttons: the one the confirm button takes stands out.
#include <gtest/gtest.h>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/save/loadsaveprompt.h"
#include "game/ui/popupgrid.h"

namespace {

elUIItemText* buttonOf(gaLoadSavePrompt& prompt, int32_t id) {
    return dynamic_cast<elUIItemText*>(prompt.panel->findById(id).get());
}

TEST(LoadSavePrompt, TheSelectedAnswerIsDrawnInTheHighlightColourAndTheOtherIsNot) {
    gaLoadSavePrompt prompt("QueryCreateSave", "yesText", "noText");
    elUIItemText* yes = buttonOf(prompt, gaLoadSavePrompt::kButtonFirst);
    elUIItemText* no = buttonOf(prompt, gaLoadSavePrompt::kButtonSecond);
    ASSERT_TRUE(yes && no && yes->glyphGroup && no->glyphGroup);
    auto highlighted = [](const elUIItemText* b) {
        return b->glyphGroup->colour.y < 0.7f && b->glyphGroup->colour.z < 0.3f;  // orange, not white
    };
    EXPECT_TRUE(highlighted(yes));
    EXPECT_FALSE(highlighted(no));
    prompt.screen->selectItemById(gaLoadSavePrompt::kButtonSecond);
    EXPECT_FALSE(highlighted(yes));
    EXPECT_TRUE(highlighted(no));
}

}  // namespace

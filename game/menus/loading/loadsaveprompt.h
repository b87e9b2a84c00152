// The load/save flow's prompt panel: a grid pop-up titled "GameDataTitle"
// with the message, the hint "selectButtonText" and one or two buttons
// (1012 first, 1013 second) on a screen in the UI view. The arrows move the
// focus between the buttons; confirm chooses the focused button (the first at
// the start), back the second (the only one when there is one).
#pragma once

#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uispritedef.h"

class elUIScreen;
class gaUIPopUpGrid;

class gaLoadSavePrompt {
public:
    static constexpr int32_t kButtonFirst = 1012;
    static constexpr int32_t kButtonSecond = 1013;
    // Draw priority of the prompt screen over the loading screen.
    static constexpr int16_t kScreenLayer = 100;

    // secondText null: one button only. `detail`, when given, is a line of the
    // system's own words (a file's name and a reason) under the message.
    gaLoadSavePrompt(const char* messageKey, const char* firstText, const char* secondText,
                     const char* detail = nullptr);
    ~gaLoadSavePrompt();
    gaLoadSavePrompt(const gaLoadSavePrompt&) = delete;
    gaLoadSavePrompt& operator=(const gaLoadSavePrompt&) = delete;

    // One frame of the panel; the button activated this frame, or -1.
    int32_t update(float dt);
    // The button confirm would choose now.
    int32_t focusedAnswer() const;

    elSSP<elUIScreen> screen;
    elSSP<gaUIPopUpGrid> panel;
    // The confirm button's picture beside the hint (none with the keyboard).
    elUISpriteDef hintIconDef;
    elSSP<elUIItem> hintIcon;

private:
    // The hint "selectButtonText" under the answers: with the keyboard it names
    // the confirm key, with a pad the confirm button's picture stands beside it.
    void addHint();
};

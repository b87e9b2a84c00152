// A prompt of a menu screen: one label and up to three button icons, held by
// value in the state that shows it. The state adds the items to its screen and
// removes them before it lets the bar go.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uispritedef.h"

class elUIScreen;

class gaButtonPromptBar {
public:
    gaButtonPromptBar() = default;
    ~gaButtonPromptBar();
    gaButtonPromptBar(const gaButtonPromptBar&) = delete;
    gaButtonPromptBar& operator=(const gaButtonPromptBar&) = delete;

    // Shows or hides the label and every icon whose shown state differs.
    void setVisible(bool show);
    // Removes the label and the icons from the screen (when given) and drops them.
    void release(elUIScreen* screen);

    elSSP<elUIItemText> label;
    elUISpriteDef iconDef1;
    elSSP<elUIItem> icon1;
    elUISpriteDef iconDef2;
    elSSP<elUIItem> icon2;
    elUISpriteDef iconDef3;
    elSSP<elUIItem> icon3;
};

// Fixed ids of the prompt items.
enum gaPromptId : int32_t {
    kPromptSelectId = 200,
    kPromptBackId = 201,
    kMenuFirstEntryId = 202,
    kHotkeyConfirmId = 1000,
    kHotkeyBackId = 1001,
    kYesButtonId = 1012,
    kNoButtonId = 1013,
    // A mirror image carries its button's id plus this.
    kMirrorIdOffset = 10000,
};

// Where the confirm pop-up's select and back bars stand and how they look.
struct gaPromptBarLayout {
    // Half the UI screen.
    float cx = 640.0f, cy = 360.0f;
    // The owner's scale factors.
    float sx = 1.0f, sy = 1.0f;
    // Height of the pop-up box (1 without one).
    float gridHeight = 1.0f;
    // The bars belong to the pop-up box (else they stand at the screen's bottom corners).
    bool selectInBox = false;
    bool backInBox = false;
    // The items' draw order.
    int32_t drawOrder = 5000;
};

// Builds the select bar (id 200, "selectButtonText", action 1) and the back bar
// (id 201, "BackButtonText", action 2), adds their items to the screen and hides
// both. In keyboard prompt mode the labels carry the keys and no icons are made;
// labels that would overlap are placed 40 apart around their midpoint.
void buildSelectAndBackBars(elUIScreen& screen, gaButtonPromptBar& select, gaButtonPromptBar& back,
                            const gaPromptBarLayout& layout);

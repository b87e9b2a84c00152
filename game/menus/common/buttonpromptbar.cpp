/*
 * Builds the select and back prompt bars of a pop-up. Each bar has a button-sheet icon, except in
 * keyboard prompt mode, and a label on the icon's line; in keyboard mode the key is written into
 * the label instead. buildSelectAndBackBars places both bars from the layout, pushes overlapping
 * keyboard labels apart, then hides both. The owning state shows them later and calls release to
 * take the items off its screen before the bars are dropped.
 */
#include "game/menus/common/buttonpromptbar.h"

#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/common/menutext.h"
#include "game/ui/keyprompts.h"

namespace {

constexpr const char* kButtonSheet = "fe/common/buttons/xbox_buttons";
constexpr float kWholePicture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kIconSize = 32.0f;
constexpr float kIconGap = 35.0f;
// Keyboard labels pushed apart stand this far from each other: a few of the
// bar font's spaces, so that the two prompts do not read as one run of words.
constexpr float kLabelGap = 40.0f;
constexpr int32_t kBarFont = 6;
constexpr float kBarWrap = 608.0f;

// A null screen or item is skipped, so release works on bars that never got an icon.
void dropItem(elUIScreen* screen, elSSP<elUIItem> item) {
    if (screen && item) screen->removeItem(item);
}

// One bar: the icon (unless keys are shown) and the label, right of the icon for
// the back bar and left of it for the select bar.
void buildBar(elUIScreen& screen, gaButtonPromptBar& bar, const char* picture, const char* key, uint32_t action,
              int32_t id, float x, float y, bool labelLeft, const gaPromptBarLayout& layout, bool keyboard) {
    if (!keyboard) {
        bar.iconDef1.setFromCorners(kButtonSheet, picture, kIconSize, kIconSize, kWholePicture, kWholePicture,
                                    kWholePicture, kWholePicture);
        if (elUIManager* ui = elUIManager::instance()) {
            // Without a UI manager no icon is made, and the bar has only its label.
            bar.icon1 = ui->createSpriteFromEntry(elVec2(x, y), &bar.iconDef1, 4, id);
            bar.icon1->layer = layout.drawOrder;
            screen.addItem(bar.icon1);
        }
    }
    const char* text = localisedText(key);
    // With keys the label sits on the anchor itself; otherwise it stands 35 × sx from the icon,
    // left of it for select and right of it for back.
    float labelX = x;
    if (keyboard)
        text = formatKeyPrompt(text, action);
    else
        labelX = labelLeft ? x - kIconGap * layout.sx : x + kIconGap * layout.sx;
    bar.label = elUIItemText::create(text, labelX, y, kBarFont, labelLeft ? 2 : 0, 1, kBarWrap, -1.0f);
    bar.label->setColour(elColour(1, 1, 1, 1));
    bar.label->id = id;
    bar.label->layer = layout.drawOrder;
    // The label answers every player bit but never takes the focus.
    bar.label->playerMask = 0xFFFFFFFFu;
    bar.label->flags &= uint8_t(~elUIItem::kFocusable);
    screen.addItem(bar.label);
}

}  // namespace

gaButtonPromptBar::~gaButtonPromptBar() {
    icon3.reset();
    icon2.reset();
    icon1.reset();
    label.reset();
}

// Only items whose visible state differs are changed; missing icons are skipped.
void gaButtonPromptBar::setVisible(bool show) {
    if (label && label->isVisible() != show) label->setVisible(show);
    for (elSSP<elUIItem>* icon : {&icon1, &icon2, &icon3})
        if (*icon && (*icon)->isVisible() != show) (*icon)->setVisible(show);
}

// Items come off the screen before their references are dropped; with a null screen, only the
// references go.
void gaButtonPromptBar::release(elUIScreen* screen) {
    if (label) dropItem(screen, label);
    dropItem(screen, icon1);
    dropItem(screen, icon2);
    dropItem(screen, icon3);
    icon3.reset();
    icon2.reset();
    icon1.reset();
    label.reset();
}

void buildSelectAndBackBars(elUIScreen& screen, gaButtonPromptBar& select, gaButtonPromptBar& back,
                            const gaPromptBarLayout& l) {
    const bool keyboard = isKeyboardPromptMode();
    // With the default layout, select stands at 640 + 0.85 × 640 = 1184 and y = 360 + 0.75 × 360 =
    // 630, and back at 96. Inside the box they stand at 640 ± 200 × sx.
    float x = l.selectInBox ? l.cx + 200.0f * l.sx : l.cx + 0.85f * l.cx * l.sx;
    float y = l.selectInBox ? l.cy + 0.35f * l.sy * l.gridHeight : l.cy + 0.75f * l.cy * l.sy;
    buildBar(screen, select, "confirm_button", "selectButtonText", 1, kPromptSelectId, x, y, true, l, keyboard);
    // The select bar is hidden at once, and back is hidden only after the overlap step, which
    // reads both labels' positions and sizes.
    select.setVisible(false);

    x = l.backInBox ? l.cx - 200.0f * l.sx : l.cx - 0.85f * l.cx * l.sx;
    y = l.backInBox ? l.cy + 0.35f * l.sy * l.gridHeight : l.cy + 0.75f * l.cy * l.sy;
    buildBar(screen, back, "back_button", "BackButtonText", 2, kPromptBackId, x, y, false, l, keyboard);

    // With keys both labels sit on their anchors and may run into each other.
    if (keyboard && select.label && back.label) {
        // d is the gap between the two anchors and w the sum of the label widths. Back at 440 and
        // select at 840 with widths 250 and 200 give d = 400 < 450, so m = 640. Select then moves
        // to 885 and back to 395, 490 = w + 40 apart.
        const float d = select.label->position.x - back.label->position.x;
        const float w = select.label->size.x + back.label->size.x;
        if (d < w) {
            const float m = back.label->position.x + d / 2.0f;
            const float line = back.label->position.y;
            select.label->setPosition(elVec2(m + (w + kLabelGap) / 2.0f, line));
            back.label->setPosition(elVec2(m - (w + kLabelGap) / 2.0f, line));
        }
    }
    back.setVisible(false);
}

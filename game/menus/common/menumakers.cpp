/*
 * Makes the common menu items from the UI manager's sprites and text items. makeButton gives
 * focusable, selectable sprites with the manager's confirm sound and a zero button mask.
 * makeHotkey gives sprites that never take the focus, with a button mask and an empty confirm
 * sound. Prompt and answer buttons carry a non-focusable text label as a child. Every button maker
 * returns an empty pointer when there is no UI manager.
 */
#include "game/menus/common/menumakers.h"

#include "engine/ui/uimanager.h"
#include "game/menus/common/buttonpromptbar.h"
#include "game/menus/common/menutext.h"
#include "game/ui/keyprompts.h"
#include "game/ui/uispritetable.h"

namespace {

constexpr float kMakerWrap = 608.0f;
constexpr int32_t kAnswerFont = 5;

elSSP<elUIItem> makeButton(const elVec2& at, int32_t row, int32_t id) {
    elUIManager* ui = elUIManager::instance();
    if (!ui) return elSSP<elUIItem>();
    elSSP<elUIItem> item = ui->createSprite(at, row, 4, id);
    item->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    item->buttonMask = 0;
    item->setConfirmSound(ui->confirmSound);
    return item;
}

// The button is made at the common creation point, then placed at (x, y) with its move velocity
// cleared and laid out again. Its label sits at (0, 0) relative to it.
elSSP<elUIItem> makeAnswerButton(int32_t row, float x, float y, int32_t id, const elVec2& madeAt, const char* key) {
    elSSP<elUIItem> item = makeButton(madeAt, row, id);
    if (!item) return item;
    item->setPosition(elVec2(x, y));
    item->moveVelocity = elVec2(0, 0);
    item->layout();
    elSSP<elUIItemText> label = elUIItemText::createFromKey(key, 0.0f, 0.0f, kAnswerFont, 1, 1, kMakerWrap, -1.0f);
    label->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    item->addChild(label);
    return item;
}

// Callers pass mask 1 with anchor 5 for confirm and mask 2 with anchor 3 for back.
elSSP<elUIItem> makeHotkey(int32_t row, const elVec2& at, int32_t anchor, int32_t id, uint32_t mask) {
    elUIManager* ui = elUIManager::instance();
    if (!ui) return elSSP<elUIItem>();
    elSSP<elUIItem> item = ui->createSprite(at, row, anchor, id);
    item->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    item->buttonMask = mask;
    item->setConfirmSound(elAudioName());
    return item;
}

}  // namespace

// Both return positions filled in by the sprite table.
elVec2 promptRightPosition() { return yesButtonPosition; }
elVec2 promptLeftPosition() { return noButtonPosition; }

elSSP<elUIItem> createPromptButton(int32_t spriteRow, const char* textKey, int32_t font) {
    const bool keyboard = isKeyboardPromptMode();
    // Keyboard mode makes the button from sprite row 0 instead of the given row, and the label is
    // given the key of action 1.
    elSSP<elUIItem> item = makeButton(promptRightPosition(), keyboard ? 0 : spriteRow, kYesButtonId);
    if (!item) return item;
    const char* text = localisedText(textKey);
    if (keyboard) text = formatKeyPrompt(text, 1);
    // The label stands 30 units left of the button's position.
    elSSP<elUIItemText> label = elUIItemText::create(text, -30.0f, 0.0f, font, 2, 1, kMakerWrap, -1.0f);
    label->setColour(elColour(1, 1, 1, 1));
    label->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    item->addChild(label);
    return item;
}

elSSP<elUIItem> createYesButton(int32_t spriteRow, float x, float y) {
    return makeAnswerButton(spriteRow, x, y, kYesButtonId, promptRightPosition(), "YesButtonText");
}

elSSP<elUIItem> createNoButton(int32_t spriteRow, float x, float y) {
    return makeAnswerButton(spriteRow, x, y, kNoButtonId, promptLeftPosition(), "NoButtonText");
}

elSSP<elUIItem> createConfirmHotkeySprite(int32_t spriteRow) {
    return makeHotkey(spriteRow, kHotkeyConfirmPosition, 5, kHotkeyConfirmId, 1);
}

elSSP<elUIItem> createBackHotkeySprite(int32_t spriteRow) {
    return makeHotkey(spriteRow, kHotkeyBackPosition, 3, kHotkeyBackId, 2);
}

// The caption uses font 1, and x and y are scaled by the UI scale factors.
elSSP<elUIItemText> createCaptionText(const char* text, float x, float y) {
    elSSP<elUIItemText> caption =
        elUIItemText::create(text, x * elUIScale::x, y * elUIScale::y, 1, 1, 2, kMakerWrap, -1.0f);
    caption->setColour(elColour(0, 0, 0, 1));
    return caption;
}

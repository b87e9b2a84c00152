/*
 * Helpers shared by the pause screens. Each accessor reaches a singleton (the game, the string
 * manager, the input manager) and falls back to null, false or the key itself when it is absent,
 * so callers need no checks of their own. makePrompt builds a select or back prompt from a text
 * item added to the given screen and, in gamepad mode, a picture added to view 0. releasePrompt
 * undoes both halves and leaves the prompt empty, ready for another makePrompt.
 */
#include "game/menus/pause/pausescreen.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/base/game.h"
#include "game/ui/keyprompts.h"

namespace gaPauseScreen {

elSSP<gaView> mainView() {
    gaGame* game = gaGame::instance();
    return game ? game->getView(0) : elSSP<gaView>();
}

const char* text(const char* key) {
    elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : key;
}

elInputDevice* player0() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

elInputDevicePC* player0Keys() {
    elInputDevice* device = player0();
    return device ? device->getPCInput() : nullptr;
}

// False when player 0 has no device as well as when the mask was not pressed.
bool pressed(uint32_t mask) {
    elInputDevice* device = player0();
    return device && device->wasPressed(mask);
}

elSSP<elVisual2d> makePicture(const char* set, const char* texture, float x, float y, int32_t renderOrder) {
    elSSP<elVisual2d> picture(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
    picture->anchor = 4;
    picture->renderOrder = renderOrder;
    picture->setPosition(x, y);
    // Without a view the picture is still made and returned, only unattached; removePicture then
    // just drops the reference.
    if (elSSP<gaView> view = mainView()) view->addVisual(picture.get());
    return picture;
}

void removePicture(elSSP<elVisual2d>& picture) {
    // An empty picture is a no-op, so releasing a prompt made in keyboard mode (no picture) is
    // harmless.
    if (!picture) return;
    if (elSSP<gaView> view = mainView()) view->removeVisual(picture.get());
    picture.reset();
}

const char* promptText(const char* labelKey, uint32_t action) {
    const char* label = text(labelKey);
    // In keyboard prompt mode formatKeyPrompt combines the localised label with the key bound to
    // the action; otherwise the plain label is used.
    return isKeyboardPromptMode() ? formatKeyPrompt(label, action) : label;
}

Prompt makePrompt(elUIScreen& screen, bool select, const char* labelKey, float x, float y, float gap) {
    Prompt prompt;
    const uint32_t action = select ? kConfirmMask : kBackMask;
    const bool keys = isKeyboardPromptMode();
    float textX = x;
    // Gamepad mode: the picture takes the anchor and the text shifts by gap toward the centre. For
    // a select prompt at x 600 with gap 35 the right-aligned text ends at 565; a back prompt at 40
    // starts its text at 75.
    if (!keys) {
        prompt.picture = makePicture("fe/common/buttons/xbox_buttons", select ? "confirm_button" : "back_button", x, y,
                                     kPromptDrawOrder);
        textX = select ? x - gap : x + gap;
    }
    prompt.text = elUIItemText::create(promptText(labelKey, action), textX, y, kPromptFont,
                                       select ? kTextAlignRight : kTextAlignLeft, kTextVAlignMiddle, kWrapWidth, -1.0f);
    prompt.text->id = select ? kSelectPromptId : kBackPromptId;
    prompt.text->layer = kPromptDrawOrder;
    prompt.text->playerMask = 0xFFFFFFFFu;
    // Cleared so that screen navigation never lands on a prompt.
    prompt.text->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    prompt.text->setColour(kNormalColour);
    screen.addItem(elSSP<elUIItem>(prompt.text.get()));
    prompt.text->setVisible(true);
    return prompt;
}

void releasePrompt(elUIScreen* screen, Prompt& prompt) {
    // The text leaves the screen before the prompt's own reference is dropped; with a null screen
    // only the reference goes.
    if (screen && prompt.text) screen->removeItem(elSSP<elUIItem>(prompt.text.get()));
    prompt.text.reset();
    removePicture(prompt.picture);
}

}  // namespace gaPauseScreen

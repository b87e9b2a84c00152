/*
 * Turns player 0's input into list steps and starts a page: readDirection merges the stick, the
 * pad bits and the sprite table's swipe into one up/down pair, and enterCommon sets the entering
 * state and the department's prompts, and clears the swipe.
 */
#include "game/hub/career/careersubmenu.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "game/hub/career/careerdept.h"
#include "game/ui/uispritetable.h"

gaCareerSubMenu::Direction gaCareerSubMenu::readDirection(bool padNewlyPressed) {
    Direction d;
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    int32_t swipe = gaUISpriteTable::kNoSwipe;
    if (gaUISpriteTable* table = gaUISpriteTable::instance()) swipe = table->getSwipeDirection();
    if (device) {
        const float y = device->getStick(0).y;
        auto pad = [&](uint32_t bit) { return padNewlyPressed ? device->wasPressed(bit) : device->isDown(bit); };
        d.up = y >= kStickThreshold || pad(kButtonUp);
        d.down = y <= -kStickThreshold || pad(kButtonDown);
    }
    d.up = d.up || swipe == kSwipeForUp;
    // Down is cleared whenever up is set, so conflicting inputs yield only up.
    d.down = (d.down || swipe == kSwipeForDown) && !d.up;
    return d;
}

void gaCareerSubMenu::enterCommon() {
    state = kEntering;
    if (department) department->setPromptTexts("selectButtonText", "BackButtonText");
    // Clearing keeps a swipe made before the page opened from being read as a list step.
    if (gaUISpriteTable* table = gaUISpriteTable::instance()) table->resetSwipe();
}

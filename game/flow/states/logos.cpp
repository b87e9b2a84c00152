/*
 * On the first update after each enter, asks the load/save state to check and load the profile
 * with the front-end loader and then go to the title. Later updates do nothing.
 */
#include "game/flow/states/logos.h"

#include "game/flow/loader.h"
#include "game/flow/statemanager.h"
#include "game/save/loadsavescreen.h"

void gaLogos::update() {
    if (started) return;
    started = 1;
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->request(gaLoadSaveScreen::kCheckAndLoad, gaLoader::kFrontEnd, kStateTitle, true, true);
}

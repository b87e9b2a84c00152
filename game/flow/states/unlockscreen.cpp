#include "game/flow/states/unlockscreen.h"

#include <cstdio>

#include "game/flow/loader.h"
#include "game/flow/statemanager.h"
#include "game/save/loadsavescreen.h"
#include "game/save/progression.h"

void gaUnlockScreen::update() {
    if (started) return;
    started = 1;
    unlocked.clear();
    if (gaProgression* progression = gaProgression::instance()) progression->collectNewUnlocks(unlocked);
    if (gaStateManager::traceChanges)
        for (const elName& name : unlocked) std::fprintf(stderr, "pelmar: unlocked %s\n", name.c_str());
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kFrontEnd, kStateTitle, true, true);
}

/*
 * Runs the load/save state: request stores what to do and which state follows, enter services the
 * save file and prepares the next loader, the first update loads it and asks the state manager for
 * the next state, and exit clears the story-video request. Loader modes 3 and 4 mean no loader, so
 * the loader steps are skipped for them. The save files are checked, loaded or created only on the
 * first enter; later enters only save a dirty profile.
 */
#include "game/save/loadsavescreen.h"

#include <cstdio>

#include "game/flow/gamehost.h"
#include "game/flow/loadermanager.h"
#include "game/flow/statemanager.h"
#include "game/save/savegame.h"
#include "engine/core/savedevice.h"
#include "engine/core/singleton.h"

namespace {
// Modes 3 and 4 name no loader; every other value is passed to the loader manager.
bool isLoader(int32_t mode) { return mode != 3 && mode != 4; }
}  // namespace

void gaLoadSaveScreen::request(int32_t newAction, int32_t newLoaderMode, int32_t newNextState, bool unload,
                               bool makeCurrent) {
    // Mode 3 is never recorded as previous: with previous 1 and current 3, a request for mode 2
    // keeps previous at 1, so enter still unloads loader 1.
    if (loaderMode != 3) previousLoaderMode = loaderMode;
    action = newAction;
    loaderMode = newLoaderMode;
    nextState = newNextState;
    unloadPrevious = unload ? 1 : 0;
    if (makeCurrent)
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(id);
}

void gaLoadSaveScreen::serviceSave() {
    gaSaveGame* save = gaSaveGame::instance();
    elSaveDevice* device = elSingleton<elSaveDevice>::instance();
    if (!save || !device) return;
    // After the first check, an enter only writes the profile when it is dirty.
    if (profileChecked) {
        if (save->isDirty()) save->save();
        return;
    }
    // Set before the file checks, so a failed create or load is not retried on later enters.
    profileChecked = 1;
    bool present = true;
    // The profile counts as present only when every file exists; one missing file sends the code
    // to create all of them.
    for (int32_t f = 0; f < save->fileCount; ++f)
        if (!device->exists(save->getFileName(f))) present = false;
    if (present) {
        if (save->load()) return;
        // A file that could not be read is left alone; only a damaged one is
        // replaced (the load has reset the profile already).
        if (!save->damaged) return;
    } else {
        // Files are created at their full sizes; the first failure stops here, leaving the profile
        // neither activated nor saved.
        for (int32_t f = 0; f < save->fileCount; ++f)
            if (!device->create(save->getFileName(f), save->fileSizes[f])) return;
        save->resetProfile(save->currentProfile);
        save->settings.creationStamp = 0;
    }
    // Reached after a fresh profile or a damaged load; the profile is marked active and written.
    save->profileActive = 1;
    save->save();
}

void gaLoadSaveScreen::enter(int32_t previousId) {
    previousState = previousId;
    step = 0;
    serviceSave();
    if (!isLoader(loaderMode)) return;
    gaLoaderManager* loaders = gaLoaderManager::instance();
    // The previous loader is unloaded only when it was a real loader and the request asked for it.
    if (isLoader(previousLoaderMode) && unloadPrevious) loaders->unload(previousLoaderMode);
    gaGameHost::current().loadStringGroups(1, 18);
    if (gaLoader* next = loaders->getLoader(loaderMode)) next->begin();
}

void gaLoadSaveScreen::update() {
    // step makes update act once per enter; enter resets it to 0.
    if (step != 0) return;
    step = 1;
    if (isLoader(loaderMode)) gaLoaderManager::instance()->load(loaderMode);
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(nextState);
    // The loaded mode becomes the previous one.
    if (isLoader(loaderMode)) previousLoaderMode = loaderMode;
}

void gaLoadSaveScreen::setStoryVideo(const char* name) {
    // snprintf keeps at most 255 characters plus the terminator; a null name is stored as empty,
    // yet both flags are still set.
    std::snprintf(storyVideo, sizeof storyVideo, "%s", name ? name : "");
    storyVideoSet = 1;
    storyVideoPending = 1;
}

void gaLoadSaveScreen::exit(int32_t) {
    storyVideo[0] = '\0';
    storyVideoSet = 0;
    storyVideoPending = 0;
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(true);
}

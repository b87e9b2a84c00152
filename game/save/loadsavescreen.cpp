#include "game/save/loadsavescreen.h"

#include "game/flow/gamehost.h"
#include "game/flow/loadermanager.h"
#include "game/flow/statemanager.h"

namespace {
bool isLoader(int32_t mode) { return mode != 3 && mode != 4; }
}  // namespace

void gaLoadSaveScreen::request(int32_t newAction, int32_t newLoaderMode, int32_t newNextState, bool unload,
                               bool makeCurrent) {
    if (loaderMode != 3) previousLoaderMode = loaderMode;
    action = newAction;
    loaderMode = newLoaderMode;
    nextState = newNextState;
    unloadPrevious = unload ? 1 : 0;
    if (makeCurrent)
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(id);
}

void gaLoadSaveScreen::enter(int32_t previousId) {
    previousState = previousId;
    step = 0;
    if (!isLoader(loaderMode)) return;
    gaLoaderManager* loaders = gaLoaderManager::instance();
    if (isLoader(previousLoaderMode) && unloadPrevious) loaders->unload(previousLoaderMode);
    gaGameHost::current().loadStringGroups(1, 18);
    if (gaLoader* next = loaders->getLoader(loaderMode)) next->begin();
}

void gaLoadSaveScreen::update() {
    if (step != 0) return;
    step = 1;
    if (isLoader(loaderMode)) gaLoaderManager::instance()->load(loaderMode);
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(nextState);
    if (isLoader(loaderMode)) previousLoaderMode = loaderMode;
}

void gaLoadSaveScreen::exit(int32_t) {
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(true);
}

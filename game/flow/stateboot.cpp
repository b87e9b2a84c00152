/*
 * The boot state blacks out both fade layers and binds player 0's five menu keys on enter. Each
 * update then waits for any fade to end before it loads the front-end strings and asks for the
 * next state.
 */
#include "game/flow/stateboot.h"

#include "engine/ui/stringmanager.h"
#include "game/base/gamehost.h"
#include "game/base/statemanager.h"
#include "game/online/onlinerequests.h"

namespace {
// Menu button bits of player 0's keyboard and their default keys: Enter, Escape, G, H,
// Escape.
constexpr uint32_t kMenuButtons[5] = {1, 2, 4, 8, 16};
constexpr int32_t kMenuKeys[5] = {13, 27, 71, 72, 27};
}  // namespace

void gaStateBoot::enter(int32_t) {
    gaGameHost& host = gaGameHost::current();
    host.setClearColour(0, elColour(0.0f, 0.0f, 0.0f, 1.0f));
    host.snapFadeToBlack(0, 0);
    host.snapFadeToBlack(0, 1);
    for (int i = 0; i < 5; ++i) host.bindMenuKey(kMenuButtons[i], kMenuKeys[i]);
    ++enterCount;
}

void gaStateBoot::update() {
    // This runs on every update, including those that return early while a fade is still running.
    gaOnline::Requests::create();
    gaGameHost& host = gaGameHost::current();
    if (host.isFading()) return;
    host.loadStringGroups(kStringGroupsFrontEnd, kLanguageKeep);
    if (gaStateManager* states = gaStateManager::instance())
        states->requestState(sceneLinkSwitch ? kStateSceneLink : kStateLogos);
}

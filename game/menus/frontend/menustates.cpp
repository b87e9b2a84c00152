/*
 * Replaces five states in the state manager with newly allocated front-end ones: logos, start
 * menu, driver select, confirm pop-up and video player. Nothing is replaced when there is no state
 * manager.
 */
#include "game/menus/frontend/menustates.h"

#include "game/base/statemanager.h"
#include "game/menus/frontend/driverselect.h"
#include "game/menus/frontend/logos.h"
#include "game/menus/frontend/startmenu.h"
#include "game/menus/loading/videoplayer.h"
#include "game/menus/popup/confirmmenu.h"

void gaInstallMenuStates() {
    gaStateManager* states = gaStateManager::instance();
    if (!states) return;
    states->replaceState(new gaLogos());
    states->replaceState(new gaStartMenu());
    states->replaceState(new gaDriverSelect());
    states->replaceState(new gaConfirmMenu());
    states->replaceState(new gaVideoPlayer());
}

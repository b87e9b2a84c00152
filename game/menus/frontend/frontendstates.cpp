/*
 * Puts a new instance of each of eight front-end menu and pop-up states into the state manager,
 * and lets other code free the credits state's lines.
 */
#include "game/menus/frontend/frontendstates.h"

#include "game/base/statemanager.h"
#include "game/menus/base/menumessage.h"
#include "game/menus/frontend/controllermap.h"
#include "game/menus/frontend/creditsmenu.h"
#include "game/menus/frontend/displayoptionsmenu.h"
#include "game/menus/frontend/optionscontrols.h"
#include "game/menus/frontend/optionsmenu.h"
#include "game/menus/frontend/simplemenu.h"
#include "game/menus/popup/loginpopup.h"

void gaInstallFrontEndStates() {
    gaStateManager* states = gaStateManager::instance();
    // Without a state manager nothing is installed.
    if (!states) return;
    states->replaceState(new gaWiiULoginPopup());
    states->replaceState(new gaSimpleMenu());
    states->replaceState(new gaOptionsMenu());
    states->replaceState(new gaOptionsControls());
    states->replaceState(new gaDisplayOptionsMenu());
    states->replaceState(new gaControllerMap());
    states->replaceState(new gaCreditsMenu());
    states->replaceState(new gaMenuMessage());
}

void gaReleaseCreditsLines() {
    gaStateManager* states = gaStateManager::instance();
    // The lines are freed only when the state under kStateCredits exists and really is a
    // gaCreditsMenu.
    if (auto* credits = states ? dynamic_cast<gaCreditsMenu*>(states->getState(kStateCredits)) : nullptr)
        credits->freeLines();
}

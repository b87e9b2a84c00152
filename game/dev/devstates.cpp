/*
 * Installs the developer states in the state manager, each replacing the table entry for its own
 * id; without a manager it does nothing.
 */
#include "game/dev/devstates.h"

#include "game/dev/debuglaunchmenu.h"
#include "game/dev/scenelinkstate.h"
#include "game/dev/testvehicledamage.h"
#include "game/base/statemanager.h"

void gaInstallDevStates() {
    gaStateManager* states = gaStateManager::instance();
    if (!states) return;
    states->replaceState(new gaSceneLink());
    states->replaceState(new gaTestVehicleDamage());
    states->replaceState(new gaDebugLaunchMenu());
}

/*
 * Lets the interaction zones reach the hub state. Each forwarding call looks the hub state up in
 * the state manager and, when it is a gaRaceFacility, passes the call on; with no such state it
 * does nothing. gaInstallHub puts a gaRaceFacility in the hub slot unless one is already there,
 * creates the single gaHubTriggerHub on its first call and sets it as the trigger hub instance on
 * every call.
 */
#include "game/hub/hubtriggerhub.h"

#include <memory>

#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/hub/racefacility.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {
// The one hub object, created by gaInstallHub and kept for the program's run.
std::unique_ptr<gaHubTriggerHub> g_hub;
}  // namespace

gaRaceFacility* gaHubTriggerHub::facility() {
    gaStateManager* states = gaStateManager::instance();
    return states ? dynamic_cast<gaRaceFacility*>(states->getState(kStateHub)) : nullptr;
}

bool gaHubTriggerHub::hubExists() const {
    gaEventSetup* setup = gaEventSetup::instance();
    // True only with the hub state present and the event setup in mode 0.
    return facility() && setup && setup->mode == 0;
}

void gaHubTriggerHub::registerWithHub(const elVec3& offset, const std::string& label, gaTriggerInteractZone* zone) {
    if (gaRaceFacility* hub = facility()) hub->registerZone(offset, label, zone);
}

void gaHubTriggerHub::openEventSelect(const elVec3& at) {
    if (gaRaceFacility* hub = facility()) hub->openEventSelect(at);
}

void gaHubTriggerHub::openVehicleSelect() {
    if (gaRaceFacility* hub = facility()) hub->openVehicleSelect();
}

void gaHubTriggerHub::openCareerDepartment(const elVec3& at) {
    if (gaRaceFacility* hub = facility()) hub->openCareerDept(at);
}

void gaHubTriggerHub::openArchives(const elVec3& at) {
    if (gaRaceFacility* hub = facility()) hub->openArchives(at);
}

void gaHubTriggerHub::launchEvent(const std::string& eventName) {
    if (gaRaceFacility* hub = facility()) hub->showEventBriefing(eventName.c_str());
}

void gaHubTriggerHub::requestHold() {
    gaPlayerList* players = gaPlayerList::instance();
    // Needs a first local player with a vehicle; the hold set here is cleared by the hub's
    // closeMenu.
    if (!players || players->localPlayers.empty() || !players->localPlayers[0]) return;
    if (gaVehiclePhys* vehicle = players->localPlayers[0]->getVehicle()) vehicle->zoneHold = 1;
}

void gaInstallHub() {
    gaStateManager* states = gaStateManager::instance();
    if (states && !dynamic_cast<gaRaceFacility*>(states->getState(kStateHub))) states->replaceState(new gaRaceFacility());
    if (!g_hub) g_hub = std::make_unique<gaHubTriggerHub>();
    gaTriggerHub::setInstance(g_hub.get());
}

void gaHubSetMenuAnchor(int32_t menuType, const elVec3& position) {
    if (gaRaceFacility* hub = gaHubTriggerHub::facility()) hub->setMenuAnchor(menuType, position);
}

// The hub as its interaction zones see it once the hub state exists: the
// zones register with the hub state and open its menus; the rest is answered
// as the game's trigger hub answers it.
#pragma once

#include "game/flow/loaders/triggerhub.h"

class gaRaceFacility;

class gaHubTriggerHub final : public gaGameTriggerHub {
public:
    // Zones register only while the hub level is the one loaded.
    bool hubExists() const override;
    void registerWithHub(const elVec3& offset, const std::string& label, gaTriggerInteractZone* zone) override;
    void openEventSelect(const elVec3& at) override;
    void openVehicleSelect() override;
    void openCareerDepartment(const elVec3& at) override;
    void openArchives(const elVec3& at) override;
    void launchEvent(const std::string& eventName) override;
    bool holdRefused() const override { return false; }
    void requestHold() override;

    // The hub state of the state table, or null.
    static gaRaceFacility* facility();
};

// The hub takes the place of the hub stand-in and of the trigger hub's
// record; idempotent.
void gaInstallHub();
// What a 3DFacilityMenu entity gives the hub: its menu type and position.
void gaHubSetMenuAnchor(int32_t menuType, const elVec3& position);

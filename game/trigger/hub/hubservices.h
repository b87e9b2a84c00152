// gaTriggerHub: the drivable hub as its interaction zones see it.
//
// The zones open the hub's menus, fade the screen, read the profile, the
// career progression and the player's confirm button, and switch the driver.
// Those belong to the hub state, the UI, the HUD, the save data and the audio
// front; this narrow interface is what the zone code calls. The game installs
// its implementation over what exists and keeps a record of the calls whose
// side does not exist yet; tests install their own. Without an installed hub
// every call does nothing and every query answers "none".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/vec.h"

class gaTriggerInteractZone;

// The event set-up of a driver switch in the hub.
struct gaHubDriverSetup {
    std::string level;
    int32_t driverColour = 0;
    int32_t lapCount = 0;
    float timeLimit = 0.0f;
    std::string track;
    std::string vehicle;
};

class gaTriggerHub {
public:
    virtual ~gaTriggerHub() = default;

    static gaTriggerHub* instance() { return s_instance; }
    static void setInstance(gaTriggerHub* hub) { s_instance = hub; }

    // --- hub state -------------------------------------------------------
    // The hub state exists (zones register only then).
    virtual bool hubExists() const { return false; }
    // A labelled location of the hub: locator labels and travel targets.
    virtual void registerWithHub(const elVec3& offset, const std::string& label, gaTriggerInteractZone* zone) {}
    virtual void openEventSelect(const elVec3& at) {}
    virtual void openVehicleSelect() {}
    virtual void openCareerDepartment(const elVec3& at) {}
    virtual void openArchives(const elVec3& at) {}
    // Asks to launch the event; the hub shows its confirm pop-up.
    virtual void launchEvent(const std::string& eventName) {}

    // --- HUD and UI --------------------------------------------------------
    virtual void addCompassMarker(const elVec3& position, float radius, int32_t kind) {}
    // Keyboard prompt mode: the prompt shows the confirm key as the keyboard's
    // prompts show a key: its display name in brackets ("[Return]").
    virtual bool isKeyboardPromptMode() const { return false; }
    virtual std::string confirmKeyPrompt() const { return std::string(); }
    // A localised text by key; a key whose group is not loaded gives "(ERROR)".
    virtual std::string localise(const char* key) const { return "(ERROR)"; }
    // The UI screen size, and a text's size in a UI font in a box 632 wide.
    virtual void screenSize(float& w, float& h) const {
        w = 1280.0f;
        h = 720.0f;
    }
    virtual void measureText(const std::string& text, int32_t font, float& w, float& h) const {
        w = 0.0f;
        h = 0.0f;
    }
    // The confirm-button sprite's width.
    virtual float buttonWidth() const { return 32.0f; }

    // --- screen fade --------------------------------------------------------
    // The first view fades to black.
    virtual void fadeToBlack(float seconds) {}
    // No fade active on the first view and its change countdown run out.
    virtual bool fadeFinished() const { return true; }

    // --- game, players and statistics ---------------------------------------
    virtual int32_t currentState() const { return -1; }
    virtual bool hotSeatRunning() const { return false; }
    // The race's tracked values into the career statistics, then the race
    // statistics reset.
    virtual void commitCareerStats() {}
    // The first local player's state (-1 without one), its vehicle's
    // hold-refused flag and its hold request.
    virtual int32_t firstLocalPlayerState() const { return -1; }
    virtual bool holdRefused() const { return false; }
    virtual void requestHold() {}
    // Player 0's input device newly pressed the confirm button (mask 1).
    virtual bool confirmPressed() const { return false; }
    virtual bool racePaused() const { return false; }
    // Every player's HUD hides while the zone's menu or pop-up has the screen
    // (the hub shows it again when the menu closes).
    virtual void hideHuds() {}
    // The level's sound groups pause; the player list is reset for the race;
    // the level effects reset.
    virtual void pauseSoundGroups() {}
    virtual void resetPlayersForRace() {}
    virtual void resetLevelEffects() {}
    virtual void playMenuConfirmSound() {}

    // --- driver switch -----------------------------------------------------------
    // The vehicle ids of a driver colour and the profile's chosen index for it.
    virtual std::vector<std::string> colourVehicles(int32_t colour) const { return {}; }
    virtual int32_t profileVehicleIndex(int32_t colour) const { return 0; }
    // The event set-up reset and set for the hub with one local player.
    virtual void setupHubDriver(const gaHubDriverSetup& setup) {}
    // The load/save screen loads (mode 1) and goes on to the hub.
    virtual void loadIntoHub() {}

    // --- career --------------------------------------------------------------------
    // The event of that name in the first "testfacility" stage: its index in
    // the profile's event table and its own availability flag.
    virtual bool findTestFacilityEvent(const std::string& name, int32_t& index, bool& available) const {
        return false;
    }
    // The profile's event-table flags at an index; false when the table has
    // no entry there.
    virtual bool profileEventFlags(int32_t index, uint32_t& flags) const { return false; }

private:
    static inline gaTriggerHub* s_instance = nullptr;
};

// An on-screen "press" button the hub HUD may attach to a zone.
class gaHubPressButton {
public:
    virtual ~gaHubPressButton() = default;
    virtual void setState(int32_t state) = 0;
    // The button was touched since the last ask.
    virtual bool touched() = 0;
};

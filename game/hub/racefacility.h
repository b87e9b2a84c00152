// gaRaceFacility: the drivable hub (state 30). It keeps the hub's interaction
// zones, hands control to one of its three 3D menus (event select, archives,
// career department) when the player drives into a zone and takes it back
// when the player leaves the menu, plays the hub and menu ambience, shows an
// event's briefing and runs the hub's own per-frame work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "game/base/state.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/hub/hubmenus.h"

class gaTriggerInteractZone;

// One interaction zone of the hub, as the locators and the travel options see it.
struct gaFacilityZone {
    elVec3 locatorOffset;
    char label[32] = {};
    gaTriggerInteractZone* zone = nullptr;
};

class gaRaceFacility : public gaState {
public:
    static constexpr int32_t kId = 30;
    // The state's type value: activate answers it.
    static constexpr int32_t kTypeValue = 2;
    static constexpr float kMenuFade = 0.3f;
    static constexpr float kEntryFade = 0.2f;
    static constexpr int32_t kAmbienceGroup = 64;
    // Pending actions run once view 0's fade is over.
    enum Action : int32_t { kNoAction = -1, kAllowRestart = 0, kRestartHub = 1, kFadeIn = 4 };
    // Zone types the hub acts on.
    enum ZoneType : int32_t { kEventSelectZone = 0, kVehicleSelectZone = 1, kCareerZone = 2, kArchivesZone = 4 };

    gaRaceFacility();
    ~gaRaceFacility() override;

    void activate(int32_t value) override;
    void deactivate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void onSystemPause() override { sEventSelectOpen = 0; }
    const char* className() const override { return "gaRaceFacility"; }

    // --- called by the interaction zones ---------------------------------
    void openEventSelect(const elVec3& at);
    void openArchives(const elVec3& at);
    void openCareerDept(const elVec3& at);
    void openVehicleSelect();
    void showEventBriefing(const char* eventName);
    void registerZone(const elVec3& offset, const std::string& label, gaTriggerInteractZone* zone);

    // --- other parts of the game ---------------------------------------------
    // One locator target per zone with a zone (the HUD build in the hub calls it).
    void addLocatorTargets();
    // The first zone of that type, or (0, 0, 0).
    elVec3 getZoneLocation(int32_t type) const;
    void setTargetZone(int32_t type);
    // The travel the pause asked for goes to a zone that leaves the hub.
    bool travelLeavesHub() const;
    // The world position a 3DFacilityMenu entity gives a menu (0 event select,
    // 2 archives, 3 career department).
    void setMenuAnchor(int32_t menuType, const elVec3& position);

    // --- the hub's own steps ---------------------------------------------------
    void closeOpenMenu();
    void handleMenuInput();
    void updateOpenMenu();
    void layoutMenus();
    void rebuildMenus();
    void releaseMenus();
    void resetMenus();
    void restartHub();
    void checkRestartRequest();
    // True when the frame ends here.
    bool runPendingAction();
    // The 16:9 frame on or off.
    void setMenuFrameMode(bool on);
    // The render size of a back buffer with the 16:9 frame on.
    static void frameSize(float width, float height, float& outWidth, float& outHeight);

    uint8_t changeViaLoadSave = 1;
    int32_t changeLoaderMode = 3;
    int32_t changeTarget = 51;
    uint8_t changeUnloadPrevious = 0;
    uint8_t changeMakeCurrent = 0;
    int32_t changeAction = 5;
    uint8_t changeRequested = 0;
    std::vector<gaFacilityZone> zones;
    ga3DMenu* openMenu = nullptr;
    gaEnvironmentSelect environmentSelect;
    gaArchiveMenu archiveMenu;
    gaCareerDept careerDept;
    uint8_t playerInControl = 0;
    elVec3 returnPosition;
    uint8_t closeRequested = 0;
    int32_t travelTargetZone = -1;
    int32_t savedControlMask = 0;
    elSSP<elAudio> ambienceHub;
    elSSP<elAudio> ambienceMenu;
    int32_t pendingAction = kNoAction;
    // The confirm pop-up's answer when the hub is entered from it: whether yes
    // was chosen, and the number chosen (-1 none).
    bool popupConfirmed = false;
    int32_t popupNumber = -1;

    static inline uint8_t sEventSelectOpen = 0;

private:
    // With the frame trace, player 0's place once a hub second.
    void traceSecond();
    float traceClock = 0.0f;
    int32_t traceSeconds = 0;
    char tracedVehicle[32] = {};

    void openMenuAt(ga3DMenu& menu, const elVec3& at);
    void closeMenu(ga3DMenu& menu);
};

// The state machine: every state made once and kept in a table by id; at most one
// requested change per sub-step (exit the old state, enter the new one), then the
// current state's update.
#pragma once
#include <cstdint>

#include "game/base/controllerpopup.h"
#include "game/base/singleton.h"
#include "game/base/state.h"

// State ids.
enum gaStateId : int32_t {
    kStateBoot = 0,
    kStateLogos = 1,
    kStateTitle = 4,
    kStateInternetPopup = 5,
    kStateDriverSelect = 6,
    kStateVehicleSelect = 7,
    kStateDebugLaunch = 8,
    kStateSimpleMenu = 9,
    kStateOptions = 10,
    kStateControlOptions = 11,
    kStateDisplayOptions = 12,
    kStatePreResults = 15,
    kStateResults = 16,
    kStateUnlockScreen = 18,
    kStatePause = 20,
    kStatePauseOptions = 21,
    kStateRedefineKeys = 22,
    kStateControllerMap = 24,
    kStateConfirm = 25,
    kStateCredits = 26,
    kStateLoadSave = 27,
    kStateRace = 28,
    kStateJetDuel = 29,
    kStateHub = 30,
    kStateSnowballDuel = 31,
    kStateHelicopter = 32,
    kStateBulletTrain = 33,
    kStateMessageBox = 35,
    kStateVideo = 37,
    kStateVehicleTest = 38,
    kStateTestRace = 39,
    kStateSignIn = 49,
    kStateSceneLink = 50,
    kStateNone = 51,
};

class gaStateManager : public gaSingleton<gaStateManager> {
public:
    static constexpr const char* kSingletonName = "gaStateManager";
    static constexpr int32_t kSlots = 52;

    // Empties the table, makes every state through the state maker, makes the boot
    // state current without entering it and creates the controller-lost popup
    // through its maker if absent.
    gaStateManager();
    // Destroys the popup, then every state.
    ~gaStateManager();
    gaStateManager(const gaStateManager&) = delete;
    gaStateManager& operator=(const gaStateManager&) = delete;

    void createStates();

    // Stores the state of that id as the requested change; a later request before the
    // next update replaces it. Ids outside 0..51 are refused and an id whose slot holds
    // no state is no request: both return false and leave any pending request alone.
    bool requestState(int32_t id);
    void update();

    void setSystemButtonEnabled(bool enabled) { m_systemButtonEnabled = enabled ? 1 : 0; }
    bool isSystemButtonEnabled() const { return m_systemButtonEnabled != 0; }
    // No platform on this build offers a system overlay: never pressed.
    bool isSystemButtonPressed() const { return false; }
    // True while a change towards state id is in progress.
    bool isChanging(int32_t id) const;

    gaState* getState(int32_t id) const;
    // Puts a state in its id's slot, deleting what the slot held (tests and later
    // subsystems that replace a stand-in); returns false for an id outside 0..50.
    bool replaceState(gaState* state);
    gaState* current() const { return m_current; }
    int32_t currentId() const;
    gaState* requested() const { return m_requested; }
    int32_t previousId() const { return m_previousId; }
    int32_t nextId() const { return m_nextId; }
    gaControllerPopup* popup() const { return m_popup; }

    int32_t frontEndLoads = 0;
    int32_t frontEndUnloads = 0;
    int32_t inGameLoads = 0;
    int32_t inGameUnloads = 0;
    uint8_t suspendPending = 0;

    // Prints every state change and refused request to stderr (the start-up sets it
    // with the frame trace).
    static inline bool traceChanges = false;

    // The table's states are the flow's (the boot state, the stand-ins and the
    // screens the stand-ins make way for): the start-up installs their maker
    // (gaInstallFlowServices) before the machine is made. A machine made without
    // it holds no state and says so.
    static inline void (*makeStates)(gaStateManager& states) = nullptr;
    // Runs after the current state's update unless that state plays a video or
    // loads and saves: the game's audio manager updates there.
    static inline void (*afterStateUpdate)() = nullptr;

private:
    gaState* m_table[kSlots] = {};
    gaState* m_current = nullptr;
    gaState* m_requested = nullptr;
    int32_t m_previousId = kStateNone;
    int32_t m_nextId = kStateNone;
    uint8_t m_systemButtonEnabled = 1;
    gaControllerPopup* m_popup = nullptr;
};

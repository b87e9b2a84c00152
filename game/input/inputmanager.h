#pragma once
// Turns each race player's input device into that player's control record
// every race step, raises restart requests and opens the pause state. One
// per loaded level: the level loader makes it and the unload destroys it.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "game/input/playercontrols.h"

class elInputDevice;

class gaInputManager {
public:
    static constexpr int kPlayers = 4;
    static constexpr int kControlKeys = 21;
    // The highest code a keyboard-and-mouse device binds.
    static constexpr int kMaxBindableCode = 260;

    // Indices into the control keys.
    enum : int {
        keyAccelerate = 0,
        keyBrake = 1,
        keySteerLeft = 2,
        keySteerRight = 3,
        keyChangeCamera = 4,
        keyReset = 5,
        keyDrift = 6,
        keyAction = 7,
        keyPitchForward = 8,
        keyPitchBack = 9,
        keyRollLeft = 10,
        keyRollRight = 11,
        keyTrick1 = 12,
        keyTrick2 = 13,
        keyLean = 14,
        keyMenuBack = 15,
        keyMenuButton2 = 16,
        keyMenuButton3 = 17,
        keyPause = 18,
        keyLeftShoulder = 19,
        keyRightShoulder = 20,
    };

    // Label keys of the redefine screen, by control key index.
    static const char* const kKeyLabels[kControlKeys];

    gaInputManager();
    virtual ~gaInputManager();
    gaInputManager(const gaInputManager&) = delete;
    gaInputManager& operator=(const gaInputManager&) = delete;

    // One race step for every local race player.
    void update();
    void resetControls();
    void setControlOption(int index, int key);
    void pause(int player);
    // The restart's entry point. Nothing in a hot-seat game or while restarts
    // are not allowed; otherwise, with now false, only raises the request the
    // race flow consumes; with now true, restarts the race at once and enters
    // the current state again.
    void restartEvent(bool now);
    // From player 0's keyboard: -1 while steer-left is held, else 1 while
    // steer-right is, else 0.
    float getKeyboardTurnAxis();
    // 1 while pitch-forward is held, else -1 while pitch-back is, else 0.
    float getKeyboardPitchAxis();

    // Fills a player's record from the first HUD's touch panel; true when the
    // panel saw the pause tap. False without a panel.
    bool readTouchControls(int player);
    // The panel's drag area as a trick stick on the record's roll (x, right)
    // and lean-pitch (y, up) axes.
    void readTouchTrickStick(int player);

    const gaPlayerControls& controls(int player) const { return controls_[player]; }
    int controlKey(int index) const { return controlKeys_[index]; }

    int32_t pausingPlayer = -1;
    uint8_t reverseRace = 0;
    uint8_t restartAllowed = 1;
    uint8_t restartRequested = 0;
    // 0 or 1; the options screen writes it directly.
    int32_t controlScheme = 0;

private:
    void clearRecords();
    void mapPad(elInputDevice& device, gaPlayerControls& c);
    void mapKeyboard(elInputDevice& device, gaPlayerControls& c);

    gaPlayerControls controls_[kPlayers];
    // The touch trick stick of each player and its tap-and-hold time.
    elVec2 trickStick_[kPlayers];
    float trickHold_[kPlayers] = {};
    int32_t controlKeys_[kControlKeys] = {};
};

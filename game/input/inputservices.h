#pragma once
// What the game input manager asks of its neighbours: the race's player list
// and race manager, the event set-up, the hot-seat manager, the state
// machine, the HUD, audio, screen fades, the graphics device, the cameras,
// the system's window flags and the current save profile. The game flow
// installs the object that answers through the real managers.

class gaTouchControls;

class gaInputServices {
public:
    virtual ~gaInputServices() = default;

    // Player list: local race players (at most four) and each one's input
    // index (-1 for none).
    virtual int localPlayerCount() = 0;
    virtual int playerInputIndex(int player) = 0;

    // Race manager.
    // Bit k of the control mask for k >= 0; any bit for -1.
    virtual bool isControlEnabled(int inputIndex) = 0;
    virtual bool isRacePaused() = 0;
    virtual void setRacePaused() = 0;
    virtual void setRestartFlags(bool first, bool second) = 0;
    virtual bool restartFlag(int which) = 0;
    virtual void restartRace() = 0;
    // -1 when none is pending.
    virtual int pendingIndex() = 0;

    // Hot-seat manager: restart requests are ignored while a game runs.
    virtual bool isHotSeatRunning() = 0;

    // Event set-up.
    virtual int eventType() = 0;
    virtual int playKind() = 0;

    // System: the window is minimised.
    virtual bool isWindowMinimised() = 0;

    // Screen effects manager: switch every effect off.
    virtual void screenEffectsOff() = 0;

    // HUD manager: show or hide every player's HUD for a reason.
    virtual void setHudVisible(bool show, int reason, int flag) = 0;
    // The first HUD's item 35 is told the game paused.
    virtual void notifyHudPaused() = 0;

    // Audio: pause the music when it is playing and remember that the pause
    // stopped it.
    virtual void pauseMusic() = 0;
    // Fade the groups of the mask (0 all) to a level.
    virtual void fadeAudioGroups(float level, float seconds, int groupMask) = 0;
    // Undo a pause: music volume back over 0.25 s, music resumed unless
    // stopped for good, the pause mark cleared, the resume flag set and the
    // groups of mask -14 back at the stored level over 0.5 s.
    virtual void resumeAudio() = 0;

    // State machine: open the pause state (state 20) when the table holds it,
    // marking whether it was opened from the hub (current state 30).
    virtual void openPauseState() = 0;
    // Make the current state the pending one, so it is entered again.
    virtual void reenterCurrentState() = 0;

    // Fade every game view to a level over a time with a mode.
    virtual void fadeGameViews(float level, float seconds, int mode) = 0;

    // Graphics device.
    virtual void setPauseTint(int r, int g, int b, int a) = 0;
    virtual void setTimeFrozen(bool on) = 0;

    // Every player's camera controller that is not in state 1 is reset to
    // its chosen mode's camera and switches to it.
    virtual void resetCameras() = 0;

    // The touch control panel of the first HUD (its item 22); null without one.
    virtual gaTouchControls* touchControls() { return nullptr; }

    // Current save profile: control scheme and the 21 control keys.
    virtual int profileControlScheme() = 0;
    virtual int profileControlKey(int index) = 0;
    // Stores a key and marks the profile changed.
    virtual void setProfileControlKey(int index, int key) = 0;
};

// The installed services; never null. Until the game flow installs its own,
// one local player with input 0 races, nothing is paused, the window flags are
// the system object's, and the profile is the save game's settings chunk
// (controllerConfig and keyBindings; setting a key marks it dirty).
gaInputServices& gaGetInputServices();
void gaSetInputServices(gaInputServices* services);

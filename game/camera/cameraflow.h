#pragma once
// gaCameraFlow: what the cameras need of the running game.
//
// Frame times, the global time scale, the race's player list and settings,
// the local players' profiles and controls, and the player views. The game
// fills the fields once per frame and answers the calls; until a game is
// installed a quiet default stands in (no time passes, no players).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/viewports/viewport.h"

class gaCameraPlayer;

class gaCameraFlow {
public:
    virtual ~gaCameraFlow();

    // The installed game, or the quiet default.
    static gaCameraFlow& get();
    static void install(gaCameraFlow* flow);
    static void uninstall(gaCameraFlow* flow);

    // Frame times in seconds: scaled by the time scale, unscaled, the scaled
    // time of the step before, and the frame time the game's update was given.
    float scaledFrameTime = 0.0f;
    float unscaledFrameTime = 0.0f;
    float previousScaledFrameTime = 0.0f;
    float updateFrameTime = 0.0f;
    // Nominal frames per second: one fixed step is 1 / frameRate.
    float frameRate = 59.94f;
    float timeScale = 1.0f;
    int32_t raceType = 0;
    std::string eventId;
    std::string trackId;
    std::string trackName;
    int32_t localPlayerCount = 1;
    // The profile's split-screen orientation: true = vertical split.
    bool splitVertical = false;
    // The blue driver's drift grace timer; the look-ahead fades while it runs.
    float driftGraceTimer = 0.0f;
    // The graphics device's pause flag: scripted paths do not advance.
    bool paused = false;
    // The player's pause holds the view dark: scripted paths leave the screen
    // fade alone meanwhile.
    bool screenFadeHeld = false;
    // The race's player list; absent before the race exists.
    bool hasPlayerList = false;
    std::vector<gaCameraPlayer*> players;

    float fixedStep() const { return frameRate > 0.0f ? 1.0f / frameRate : 0.0f; }
    gaCameraPlayer* firstPlayer() const { return hasPlayerList && !players.empty() ? players[0] : nullptr; }

    virtual void setTimeScale(float scale) { timeScale = scale; }
    // One draw of the game's shared MT19937 generator.
    virtual uint32_t drawRandom() { return 5489u; }
    // Profiles of the local players (index = player index).
    virtual bool isProfileInUse(int32_t player) { return false; }
    // Also makes the profile the save data's current profile.
    virtual int32_t getProfileCameraMode(int32_t player) { return 0; }
    // Writes the profile's camera mode, marking the profile changed when it differs.
    virtual void setProfileCameraMode(int32_t player, int32_t mode) {}
    // The camera-change button was pressed this frame.
    virtual bool isCameraButtonPressed(int32_t player) { return false; }
    // The game view of that player index; its camera shows the blended cameras.
    virtual elSSP<elViewport> getGameView(int32_t player) { return {}; }

    // Animated camera paths: the animation resources (30 frames per second)
    // and what a path drives, the screen fade and the depth of field.
    virtual bool animationExists(const char* name) { return false; }
    // Frame count, length in seconds and node names; false when missing.
    virtual bool getAnimationInfo(const char* name, int32_t& frames, float& seconds,
                                  std::vector<std::string>& nodes) {
        return false;
    }
    // World transform of a node at a frame, looping or clamped.
    virtual elMatrix43 sampleAnimationNode(const char* name, int32_t node, float frame, bool loop) { return {}; }
    // Fade level of views 0 and 1: -1 black, 0 clear, 1 white.
    virtual void setPathFade(float level) {}
    // The path's depth of field: the level effects manager's switch and
    // defaults when it exists, else view 0 of the graphics device.
    virtual void setPathDepthOfField(bool on, float focal, float nearRange, float farRange, float farLimit,
                                     float confusionScale, float bias) {}
    // The level effects manager's depth-of-field switch; nothing without one.
    virtual void switchLevelDepthOfField(bool on) {}
    // The countdown prompt on view 0 ("PressText", the confirm button, "ToContinueText").
    virtual void showCountdownPrompt(bool on) {}
};

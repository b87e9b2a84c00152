#pragma once
// The cameras' view of the running game: the frame times, the race's players
// and settings, and one camera view per player whose result the game's player
// views take over each sub-step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "game/camera/cameraflow.h"
#include "game/race/countdownprompt.h"

class elViewport;

// How the race cameras read animation files: the platform installs both;
// without them no path exists. Frames run at 30 per second; a node is a
// channel index of the animation.
struct gaCameraPathSource {
    bool (*info)(const char* name, float& seconds, std::vector<std::string>& nodes) = nullptr;
    bool (*sample)(const char* name, int32_t node, float frame, bool loop, elMatrix43& out) = nullptr;
};

class gaRaceCameraFlow : public gaCameraFlow {
public:
    static constexpr int32_t kViews = 4;
    // Far plane of the player views.
    static constexpr float kPlayerViewFar = 550.0f;

    ~gaRaceCameraFlow() override;

    // Reads the step times, the event and the player list (each sub-step,
    // before the camera set updates).
    void refresh();
    // Copies each camera view's transform and field of view into the game's
    // player view.
    void publish();
    void releaseViews();

    // The race intro's stage camera (-1: the player's own) and how long it has
    // run: the first controller shows a stage camera that has a path when the
    // stage begins or begins again, and its mode's camera once the intro
    // hands over from a stage camera.
    void followIntro(int32_t camera, float cameraTime);
    // Length in seconds of the first controller's path camera; 0 for none.
    float pathLength(int32_t cameraId) const;

    uint32_t drawRandom() override;
    // The local player's camera-change control of this frame.
    bool isCameraButtonPressed(int32_t player) override;
    // Player 0 plays with the one profile of the save game.
    bool isProfileInUse(int32_t player) override;
    // The camera mode kept in the current profile's settings.
    int32_t getProfileCameraMode(int32_t player) override;
    void setProfileCameraMode(int32_t player, int32_t mode) override;
    elSSP<elViewport> getGameView(int32_t player) override;

    // Animated camera paths, read through the installed path source.
    bool animationExists(const char* name) override;
    bool getAnimationInfo(const char* name, int32_t& frames, float& seconds,
                          std::vector<std::string>& nodes) override;
    elMatrix43 sampleAnimationNode(const char* name, int32_t node, float frame, bool loop) override;
    // Views 0 and 1 take the path's fade level at once.
    void setPathFade(float level) override;
    // The level effects manager's depth of field and its defaults.
    void setPathDepthOfField(bool on, float focal, float nearRange, float farRange, float farLimit,
                             float confusionScale, float bias) override;
    void switchLevelDepthOfField(bool on) override;
    // Shows or hides the press-to-continue prompt in view 0 (made on first use).
    void showCountdownPrompt(bool on) override;

    static inline gaCameraPathSource pathSource;

    elSSP<elViewport> views[kViews];
    bool countdownPromptShown = false;
    std::unique_ptr<gaCountdownPrompt> countdownPrompt;
    int32_t followedCamera = -1;
    float followedTime = 0.0f;
};

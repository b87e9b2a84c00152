#pragma once
// The cameras' view of the running game: the frame times, the race's players
// and settings, and one camera view per player whose result the game's player
// views take over each sub-step.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "game/camera/cameraflow.h"

class elViewport;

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

    uint32_t drawRandom() override;
    // The local player's camera-change control of this frame.
    bool isCameraButtonPressed(int32_t player) override;
    // Player 0 plays with the one profile of the save game.
    bool isProfileInUse(int32_t player) override;
    // The camera mode kept in the current profile's settings.
    int32_t getProfileCameraMode(int32_t player) override;
    void setProfileCameraMode(int32_t player, int32_t mode) override;
    elSSP<elViewport> getGameView(int32_t player) override;

    elSSP<elViewport> views[kViews];
};

// The race's side of the snapshots: the first player's car for the camera set-up,
// the visuals of view 0 taken into a moment and given back when it is shown, and
// the orbit camera (camera 20) of the first player's camera controller.
#pragma once

#include "game/results/snapshot.h"

class gaCameraController;
class gaPlayerBase;

class gaRaceSnapshotScene final : public gaSnapshotScene {
public:
    bool firstPlayer(elVec3& position, elMatrix43& transform, elVec3& up, float& boxHeight,
                     float& speedRatio) override;
    void captureVisuals(gaSnapshotEntry& entry) override;
    void restoreVisuals(const gaSnapshotEntry& entry) override;
    void showCamera(const gaSnapshotEntry& entry, float distance) override;
    void orbit(float speed, float distance, const elVec3& lookAt) override;
    void captureFireTrails(gaSnapshotEntry& entry) override;
    void restoreFireTrails(const gaSnapshotEntry& entry) override;
    // The first player's control record: a = minus its throttle (else the
    // keyboard's turn axis), b = its brake, c = its third pedal (else the
    // keyboard's pitch axis).
    void viewerInput(float& a, float& b, float& c) override;
    void viewerButtons(bool& capture, bool& next) override;

    // Steps the orbit camera takes at once when a moment is shown, to settle.
    static constexpr int32_t kSettleSteps = 60;

    // A car's half size when its player has no collision box.
    static constexpr elVec3 kDefaultHalfExtents{1.0f, 0.75f, 2.25f};

private:
    // The orbit's radius for a moment of this distance: never so near that
    // the first player's car leaves the view.
    static float framed(float distance, float fovDegrees);
    static gaPlayerBase* first();
    static gaCameraController* firstController();
};

// Hands the level's snapshot system the race's scene (null clears it).
void gaInstallSnapshotScene(ga3dSnapShot* snap);

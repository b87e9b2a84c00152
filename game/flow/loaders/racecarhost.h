#pragma once
// The visible cars' services once a level and a race exist: on top of the game's
// views, event set-up and profile (gaGameCarHost), the level environment's dirt, mud,
// shadow colours and shadow-map model, the first camera controller's bumper camera,
// the player list's distances, the race manager's showroom flag, the snapshot
// moment timers, the effects manager's on-fire overlay and the first local
// player's velocity as the effects' reference. Installed with
// the race flow; without a level, camera set, player list or race manager each
// answer falls back to the quiet default.

#include "game/flow/carhost.h"

class gaRaceCarHost : public gaGameCarHost {
public:
    float levelDirtDefault() const override;
    void levelMudColour(float out[4]) const override;
    bool levelShadowColours(elVec4& first, elVec4& second) const override;
    elModelResource levelShadowMapModel() const override;
    bool bumperCamera(BumperCamera& out) const override;
    float playerDistance(int32_t a, int32_t b) const override;
    bool showroom() const override;
    void armSnapshotMoment(int32_t reason) override;
    void onFireOverlay(int32_t view, bool start) override;
    elVec3 referenceVelocity() const override;

    static gaRaceCarHost& instance();
};

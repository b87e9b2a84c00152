#pragma once
// An opponent that drives no physics: its car follows a ghost recording frame by
// frame, drawn translucent, without car-versus-car collision and without a body in
// the physics world. The player list makes one test ghost when the event asks for
// it and the event's scripted ghosts, whose recordings are the event's ghost files.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "game/players/playerbase.h"

class gaGhost;

class gaPlayerGhost : public gaPlayerBase {
public:
    // Where the recording comes from.
    static constexpr int32_t kTestGhost = 0;
    static constexpr int32_t kOwnGhost = 1;
    static constexpr int32_t kScriptedGhost = 2;
    // The alpha of a ghosted car.
    static constexpr float kAlpha = 0.25f;

    gaPlayerGhost(int32_t index, int32_t number);
    ~gaPlayerGhost() override;

    bool isGhost() const override { return true; }
    gaVehiclePhys* getVehicle() const override { return vehicle; }
    const char* getName() const override { return name; }
    void createVehicle() override;
    void releaseVehicle() override;
    void setVisible(bool on) override;
    void placeAtStart() override;
    void onRaceStart() override;
    void resetForRace(bool clearResult) override;
    void update(float dt) override;

    gaGhost* getGhost() const { return ghost.get(); }
    // The ghost's playback speed control (the event's opponent values).
    void setPlaybackSpeed(float timeScale, float rampTime, float rampTarget);

    uint8_t loaded = 0;
    uint8_t secondFlag = 0;
    uint8_t paused = 1;
    int32_t kind = 0;
    // The number the list made this ghost with: its file is "ghost_<number>.bin".
    int32_t number = 0;
    elSSP<gaGhost> ghost;
    elVec3 startPosition;
    gaVehiclePhys* vehicle = nullptr;
    // The race second last traced (-1 none).
    int32_t tracedSecond = -1;

private:
    void collisionOff();
    void drawTranslucent();
};

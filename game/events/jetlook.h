#pragma once
// What the jet duel shows and plays around its jet: the exhaust emitters the
// jet model's node handler keeps on its two exhaust nodes, the four engine
// sounds that follow the jet, and the duel's level effects (17 fireworks along
// the runway, two crash explosions, the crash smoke).
#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visual3d.h"
#include "game/events/eventsound.h"
#include "game/events/jetduel.h"

class gaVFXInstance;

// The jet model's node callback: its left smoke emitter sits on the node
// "exhaustLeft", the right smoke and the boom emitters on "exhaustRight"
// (names compared ignoring case). A model without those nodes leaves the
// emitters where they are.
class gaRaceDuel::jetNodeHandler : public elVisual3d::nodeCallback {
public:
    static constexpr const char* kSmokeScript = "scripts/particles/ace_g8_jetSmoke";
    static constexpr const char* kBoomScript = "scripts/particles/ace_g8_jetBoom";

    // Makes the three emitters from their scripts, not emitting, shown in the
    // views.
    jetNodeHandler();
    // Takes the emitters' visuals out of the views.
    ~jetNodeHandler() override;

    void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                   uint32_t count, void* extra) override;
    void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;

    // Emitting on or off: both smoke emitters, or the boom emitter.
    void setSmoke(bool on);
    void setBoom(bool on);
    // One step of the three emitters.
    void update(float seconds);
    // Stops emitting and drops every particle.
    void stopAll();

    int32_t exhaustLeft = -1;
    int32_t exhaustRight = -1;
    elSSP<elParticleEmitter> leftSmoke, rightSmoke, boom;
};

// The jet's engine sounds: (name, minimum and maximum distance, looped, on at
// creation) and the offset along the jet's forward axis (its third row).
struct gaJetSoundDef {
    const char* name;
    float minDistance, maxDistance;
    bool looped, active;
    float offset;
};
// Idle, take-off, afterburner, the fourth slot (never made) and the back cone.
inline constexpr gaJetSoundDef gaJetSoundTable[gaRaceDuel::kJetSounds] = {
    {"Misc/Jet/Jet_Idle", 200.0f, 400.0f, true, true, 0.0f},
    {"Misc/Jet/Jet_TakeOff", 200.0f, 500.0f, false, false, 0.0f},
    {"Misc/Jet/Jet_AfterBurner", 3800.0f, 5000.0f, false, false, -8.3f},
    {nullptr, 0.0f, 0.0f, false, false, 8.0f},
    {"Misc/Jet/Jet_BackCone", 1.0f, 1500.0f, true, false, -8.0f},
};

// The emitter's parameters: their values (elParticleEmitterParams) and the one
// table that names every parameter with its type, default, edit-range text
// and group. Script reading, live edits, defaults and the link registration
// all walk this table.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/vec.h"
#include "engine/link/link.h"

struct elParticleEmitterParams {
    elParticleEmitterParams()
    {
        for (elVec4& c : colours)
            c = elVec4(1, 1, 1, 1);
        for (elVec4& c : altColours)
            c = elVec4(1, 0, 1, 1);
    }

    // Emitter
    bool emit = false;
    bool preTick = false;
    float preTickTime = 2.0f;
    int32_t maxParticles = 1024;
    float emitterLife = 0.0f;
    float emitRate = 1.0f;
    float emitRateVar = 0.0f;
    float emitDelay = 0.0f;
    int32_t emitShape = 0;
    elVec3 emitShapeScale{0, 0, 0};
    elVec3 emitShapeMinDistance{0, 0, 0};
    std::string emitShapeResource;
    bool useMeshShapeNormal = false;
    bool velocityInEmitDirection = false;
    elVec2 velocityConeDirection{0, 0};
    elVec2 velocityConeAngle{0, 0};
    // Global_Wind
    bool useWind = false;
    elVec3 wind{0, 0, 0};
    elVec3 windVar{0, 0, 0};
    elVec2 windChangeMinMax{1, 5};
    float windChangeSpeed = 1.0f;
    // Particle
    std::string particleResource{"particles/alphaball"};
    int32_t priority = 0;
    bool additive = false;
    float particleLife = 1.0f;
    float particleLifeVar = 0.0f;
    bool soft = false;
    float softness = 1.0f;
    // Velocity
    float speed = 1.0f;
    float speedVar = 0.0f;
    elVec3 acceleration{0, 0, 0};
    float drag = 0.0f;
    bool velocityStretch = false;
    float velStretchFactor = 1.0f;
    float velStretchDrag = 0.0f;
    float velStretchMax = 5.0f;
    elVec3 gravityWell{0, 0, 0};
    float gravityWellSpeed = 0.0f;
    bool gravityWellKillsParticle = false;
    float gravityWellKillDistance = 0.1f;
    // Scale
    elVec2 initialScaleMinMax{1, 1};
    float growthRate = 0.0f;
    float maxScale = 0.0f;
    bool useEndScale = false;
    elVec2 endScaleMinMax{0, 0};
    // Spin
    bool spinInEmitDirection = false;
    elVec2 initialSpinMinMax{0, 0};
    elVec2 spinMinMax{0, 0};
    elVec2 initialFlipMinMax{1, 1};
    elVec2 flipMinMax{0, 0};
    // Colour
    int32_t coloursUsed = 1;
    bool randomColour = false;
    bool useAltColour = false;
    bool animateColour = false;
    bool loopColours = false;
    elVec4 colours[8];
    elVec4 altColours[8];
    float colourTimes[8] = {};
    // UV
    elVec2 uvCellGrid{1, 1};
    int32_t uvCellEmit = 0;
    float uvAnimation = 0.0f;
    // Random_Motion
    bool randomMotion = false;
    elVec2 randomTimeMinMax{0.0001f, 0.25f};
    elVec3 randomForce{1, 0, 0};
    float randomDrag = 1.0f;
    // Emitter_Movement
    bool emitInWorldSpace = true;
    float parentFactor = 0.0f;
    bool debugSimulateMotion = false;
    float debugSimulateSpeed = 150.0f;
    float debugSimulateTurn = 0.0f;
    float debugMountCamDist = 6.0f;
    float debugMountCamHeight = 2.6f;
    float debugLookAtDist = 0.0f;
    float debugLookAtHeight = 2.0f;
};

// Group bits of the parameter flags; bit 0 (value 1) is the link's own flag.
enum elParticleParamGroup : uint32_t {
    kGroupGeneral = 0,
    kGroupEmitter = 21,
    kGroupGlobalWind = 22,
    kGroupParticle = 23,
    kGroupVelocity = 24,
    kGroupScale = 25,
    kGroupSpin = 26,
    kGroupColour = 27,
    kGroupUV = 28,
    kGroupRandomMotion = 29,
    kGroupEmitterMovement = 30,
};

struct elParticleParamInfo {
    const char* key;
    elLinkParamType type;
    uint32_t group;  // bit number of the group
    void* (*address)(elParticleEmitterParams&);
    const char* range;  // edit-range text; "" for none
    bool fromScript;    // read from particle scripts and effect tables
    // Hard limits every script value and link edit is held to.
    float hardMin;
    float hardMax;

    uint32_t flags() const { return 1u | (group ? 1u << group : 0u); }
};

// The table in registration order.
const elParticleParamInfo* elParticleParamTable();
int32_t elParticleParamCount();
// The entry of a key, or null.
const elParticleParamInfo* elFindParticleParam(const char* key);
// The entry whose value lives at `address` inside `params`, or null.
const elParticleParamInfo* elFindParticleParam(elParticleEmitterParams& params, const void* address);

// Holds the value of one parameter to its hard limits (an out-of-range shape
// reads 0; a grid is held to [0, 4096], below 1 it is simply not animated).
void elHoldParticleParam(const elParticleParamInfo& info, elParticleEmitterParams& params);

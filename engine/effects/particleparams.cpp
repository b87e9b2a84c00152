/*
 * Builds the one static table of emitter parameters. Each entry holds a key, a link type, a group
 * bit, an accessor for the field's address inside a given elParticleEmitterParams, edit-range
 * text, a flag for script reading, and hard limits. Lookups go by key, or by the address of a
 * field inside a particular params object. elHoldParticleParam uses an entry's type to cast the
 * field, then clamps it in place to the entry's hard limits and replaces non-finite numbers.
 */
#include "engine/effects/particleparams.h"

#include <cmath>
#include <cstring>

namespace {

using T = elLinkParamType;
// Entries without an edit range still need finite hard limits, so numeric vectors and colours use
// plus or minus kBig.
constexpr float kBig = 100000.0f;  // limit of numbers without an edit range

// The captureless lambda converts to the plain function pointer `address`. It returns the field's
// address in whatever params object is passed, so the table is bound to no single instance.
#define PP_ADDR(field) [](elParticleEmitterParams& p) -> void* { return &p.field; }
// key, type, field, range text, group, read from scripts, hard minimum, hard maximum
#define PP(key, type, field, range, group, scripted, lo, hi) \
    {key, T::type, group, PP_ADDR(field), range, scripted, lo, hi}
// Expands to three entries for the 1-based colour n, with keys built by pasting strings. For
// example, PP_COLOUR(3) gives "Colour_3", "Colour_Alt_3" and "Colour_3_Time" for colours[2],
// altColours[2] and colourTimes[2].
#define PP_COLOUR(n)                                                                                          \
    PP("Colour_" #n, Colour, colours[n - 1], "0 600 0 10 0.0001 4", kGroupColour, true, -kBig, kBig),          \
        PP("Colour_Alt_" #n, Colour, altColours[n - 1], "0 600 0 10 0.0001 4", kGroupColour, true, -kBig, kBig), \
        PP("Colour_" #n "_Time", Float, colourTimes[n - 1], "0 600 0 10 0.0001 4", kGroupColour, true, 0, 600)

// Each entry's type must match the C++ type of its field, because elHoldParticleParam casts the
// accessor's pointer by that type. The group becomes a flag bit through flags(): kGroupEmitter
// (21) gives 1 | 1 << 21. Entries marked false for scripts (Softness, Use_Alt_Colour and the
// Debug_ ones) are not read from particle scripts or effect tables.
const elParticleParamInfo kTable[] = {
    PP("Emit", Bool, emit, "", kGroupEmitter, true, 0, 1),
    PP("PreTick", Bool, preTick, "", kGroupEmitter, true, 0, 1),
    PP("PreTick_Time", Float, preTickTime, "0.1 100 0.1 10 0.01 2", kGroupEmitter, true, 0, 100),
    PP("Emitter_Life", Float, emitterLife, "0 600 0 10 0.0001 4", kGroupEmitter, true, 0, 600),
    PP("Max_Particles", Int, maxParticles, "8 4096 8 1024", kGroupEmitter, true, 0, 4096),
    PP("Emit_Rate", Float, emitRate, "0 1000 0 10 0.01 2", kGroupEmitter, true, 0, 1000),
    PP("Emit_Rate_Var", Float, emitRateVar, "0 1000 0 10 0.01 2", kGroupEmitter, true, 0, 1000),
    PP("Emit_Delay", Float, emitDelay, "0 600 0 10 0.0001 4", kGroupEmitter, true, 0, 600),
    PP("Emit_Shape", Enum, emitShape, "Ellipsoid Ellipse Box Mesh", kGroupEmitter, true, 0, 3),
    PP("Emit_Shape_Scale", Vec3, emitShapeScale, "", kGroupEmitter, true, -kBig, kBig),
    PP("Emit_Shape_Min_Distance", Vec3, emitShapeMinDistance, "", kGroupEmitter, true, -kBig, kBig),
    PP("Emit_Shape_Resource", String, emitShapeResource, "", kGroupEmitter, true, 0, 0),
    PP("Use_MeshShape_Normal", Bool, useMeshShapeNormal, "", kGroupEmitter, true, 0, 1),
    PP("Velocity_In_Emit_Direction", Bool, velocityInEmitDirection, "", kGroupEmitter, true, 0, 1),
    PP("Velocity_Cone_Direction", Vec2, velocityConeDirection, "", kGroupEmitter, true, -kBig, kBig),
    PP("Velocity_Cone_Angle", Vec2, velocityConeAngle, "", kGroupEmitter, true, -kBig, kBig),

    PP("Use_Wind", Bool, useWind, "", kGroupGlobalWind, true, 0, 1),
    PP("Wind", Vec3, wind, "", kGroupGlobalWind, true, -kBig, kBig),
    PP("Wind_Var", Vec3, windVar, "", kGroupGlobalWind, true, -kBig, kBig),
    PP("Wind_Change_MinMax", Vec2, windChangeMinMax, "", kGroupGlobalWind, true, -kBig, kBig),
    PP("Wind_Change_Speed", Float, windChangeSpeed, "0.1 100 0.1 10 0.0001 4", kGroupGlobalWind, true, 0.1f, 100),

    PP("Particle_Resource", String, particleResource, "", kGroupParticle, true, 0, 0),
    PP("Priority", Int, priority, "0 255 0 255", kGroupParticle, true, 0, 255),
    PP("Additive", Bool, additive, "", kGroupParticle, true, 0, 1),
    PP("Particle_Life", Float, particleLife, "0 600 0 10 0.01 2", kGroupParticle, true, 0, 600),
    PP("Particle_Life_Var", Float, particleLifeVar, "0 600 0 10 0.01 2", kGroupParticle, true, 0, 600),
    PP("Soft", Bool, soft, "", kGroupParticle, true, 0, 1),
    PP("Softness", Float, softness, "-2 2 -2 2 0.0001 4", kGroupParticle, false, -2, 2),

    PP("Speed", Float, speed, "-100 500 -10 10 0.01 2", kGroupVelocity, true, -100, 500),
    PP("SpeedVar", Float, speedVar, "0 100 0 10 0.01 2", kGroupVelocity, true, 0, 100),
    PP("Acceleration", Vec3, acceleration, "", kGroupVelocity, true, -kBig, kBig),
    PP("Drag", Float, drag, "0 100 0 10 0.0001 4", kGroupVelocity, true, 0, 100),
    PP("Velocity_Stretch", Bool, velocityStretch, "", kGroupVelocity, true, 0, 1),
    PP("Vel_Stretch_Factor", Float, velStretchFactor, "0 3 0 1 0.01 2", kGroupVelocity, true, 0, 3),
    PP("Vel_Stretch_Drag", Float, velStretchDrag, "0 10 0 1 0.01 2", kGroupVelocity, true, 0, 10),
    PP("Vel_Stretch_Max", Float, velStretchMax, "0 100 0 10 0.01 2", kGroupVelocity, true, 0, 100),
    PP("Gravity_Well", Vec3, gravityWell, "", kGroupVelocity, true, -kBig, kBig),
    PP("Gravity_Well_Speed", Float, gravityWellSpeed, "0 100 0 10 0.01 2", kGroupVelocity, true, 0, 100),
    PP("Gravity_Well_Kills_Particle", Bool, gravityWellKillsParticle, "", kGroupVelocity, true, 0, 1),
    PP("Gravity_Well_Kill_Distance", Float, gravityWellKillDistance, "0 10 0 1 0.0001 4", kGroupVelocity, true, 0,
       10),

    PP("Initial_Scale_MinMax", Vec2, initialScaleMinMax, "", kGroupScale, true, -kBig, kBig),
    PP("Growth_Rate", Float, growthRate, "0 100 0 10 0.0001 4", kGroupScale, true, 0, 100),
    PP("Max_Scale", Float, maxScale, "0 1000 0 10 0.0001 4", kGroupScale, true, 0, 1000),
    PP("Use_End_Scale", Bool, useEndScale, "", kGroupScale, true, 0, 1),
    PP("End_Scale_MinMax", Vec2, endScaleMinMax, "", kGroupScale, true, -kBig, kBig),

    PP("Spin_In_Emit_Direction", Bool, spinInEmitDirection, "", kGroupSpin, true, 0, 1),
    PP("Initial_Spin_MinMax", Vec2, initialSpinMinMax, "", kGroupSpin, true, -kBig, kBig),
    PP("Spin_MinMax", Vec2, spinMinMax, "", kGroupSpin, true, -kBig, kBig),
    PP("Initial_Flip_MinMax", Vec2, initialFlipMinMax, "", kGroupSpin, true, -kBig, kBig),
    PP("Flip_MinMax", Vec2, flipMinMax, "", kGroupSpin, true, -kBig, kBig),

    PP("Colours_Used", Int, coloursUsed, "1 8 1 8", kGroupColour, true, 1, 8),
    PP("Random_Colour", Bool, randomColour, "", kGroupColour, true, 0, 1),
    PP("Use_Alt_Colour", Bool, useAltColour, "", kGroupColour, false, 0, 1),
    PP("Animate_Colour", Bool, animateColour, "", kGroupColour, true, 0, 1),
    PP("Loop_Colours", Bool, loopColours, "", kGroupColour, true, 0, 1),
    PP_COLOUR(1), PP_COLOUR(2), PP_COLOUR(3), PP_COLOUR(4),
    PP_COLOUR(5), PP_COLOUR(6), PP_COLOUR(7), PP_COLOUR(8),

    PP("UV_Cell_Grid", Vec2, uvCellGrid, "", kGroupUV, true, 0, 4096),
    PP("UV_Cell_Emit", Int, uvCellEmit, "-1 127 -1 16", kGroupUV, true, -1, 16777216),
    PP("UV_Animation", Float, uvAnimation, "0 10 0 1 0.0001 4", kGroupUV, true, 0, 10),

    PP("Random_Motion", Bool, randomMotion, "", kGroupRandomMotion, true, 0, 1),
    PP("Random_Time_MinMax", Vec2, randomTimeMinMax, "", kGroupRandomMotion, true, 0.000001f, kBig),
    PP("Random_Force", Vec3, randomForce, "", kGroupRandomMotion, true, -kBig, kBig),
    PP("Random_Drag", Float, randomDrag, "0 1 0 1 0.0001 4", kGroupRandomMotion, true, 0, 1),

    PP("Emit_In_World_Space", Bool, emitInWorldSpace, "", kGroupEmitterMovement, true, 0, 1),
    PP("Parent_Factor", Float, parentFactor, "0 1 0 1 0.0001 4", kGroupEmitterMovement, true, 0, 1),
    PP("Debug_Simulate_Motion", Bool, debugSimulateMotion, "", kGroupEmitterMovement, false, 0, 1),
    PP("Debug_Simulate_Speed", Float, debugSimulateSpeed, "0 500 0 500 0.1 1", kGroupEmitterMovement, false, 0, 500),
    PP("Debug_Simulate_Turn", Float, debugSimulateTurn, "-360 360 -40 40 0.1 1", kGroupEmitterMovement, false, -360,
       360),
    PP("Debug_MountCam_Dist", Float, debugMountCamDist, "0 100 0 10 0.1 1", kGroupEmitterMovement, false, 0, 100),
    PP("Debug_MountCam_Height", Float, debugMountCamHeight, "0 100 0 10 0.1 1", kGroupEmitterMovement, false, 0, 100),
    PP("Debug_LookAt_Dist", Float, debugLookAtDist, "0 100 0 10 0.1 1", kGroupEmitterMovement, false, 0, 100),
    PP("Debug_LookAt_Height", Float, debugLookAtHeight, "0 100 0 10 0.1 1", kGroupEmitterMovement, false, 0, 100),
};

#undef PP_COLOUR
#undef PP
#undef PP_ADDR

// Taken from the array size, so the count follows any entry added to or removed from the table.
constexpr int32_t kCount = int32_t(sizeof kTable / sizeof kTable[0]);

// A NaN fails both comparisons and comes back unchanged, which is why each caller tests
// std::isfinite before holding.
float hold(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

const elParticleParamInfo* elParticleParamTable() { return kTable; }
int32_t elParticleParamCount() { return kCount; }

const elParticleParamInfo* elFindParticleParam(const char* key)
{
    // A null key returns null rather than being passed to strcmp.
    if (!key)
        return nullptr;
    // A linear search that returns the first entry whose key matches exactly, case included.
    for (const elParticleParamInfo& i : kTable)
        if (std::strcmp(i.key, key) == 0)
            return &i;
    return nullptr;
}

const elParticleParamInfo* elFindParticleParam(elParticleEmitterParams& params, const void* address)
{
    // Only an address taken from this same params object, at the start of a field, matches. An
    // address from another instance matches no entry.
    for (const elParticleParamInfo& i : kTable)
        if (i.address(params) == address)
            return &i;
    return nullptr;
}

void elHoldParticleParam(const elParticleParamInfo& info, elParticleEmitterParams& params)
{
    // The accessor gives the field's address within `params`, and the entry's type decides how it
    // is read.
    void* a = info.address(params);
    switch (info.type) {
    case elLinkParamType::Float: {
        float& f = *static_cast<float*>(a);
        // A non-finite float becomes the lower limit. For example, a NaN Wind_Change_Speed reads
        // 0.1, and an Emitter_Life of 700 reads 600.
        f = std::isfinite(f) ? hold(f, info.hardMin, info.hardMax) : info.hardMin;
        break;
    }
    case elLinkParamType::Int: {
        int32_t& i = *static_cast<int32_t*>(a);
        // The limits are stored as floats, so they are compared through casts. For example,
        // Max_Particles 5000 becomes 4096, -5 becomes 0, and Priority 300 becomes 255.
        if (i < int32_t(info.hardMin))
            i = int32_t(info.hardMin);
        else if (float(i) > info.hardMax)
            i = int32_t(info.hardMax);
        break;
    }
    case elLinkParamType::Enum: {
        int32_t& i = *static_cast<int32_t*>(a);
        // An enum ignores its hard limits and resets any value outside 0..3 to 0, the first name
        // in its range text. So 4 becomes 0, not 3.
        if (i < 0 || i > 3)
            i = 0;
        break;
    }
    case elLinkParamType::Vec2: {
        elVec2& v = *static_cast<elVec2*>(a);
        // Each component is held on its own, and a non-finite one takes the lower limit. For
        // example, a NaN in Random_Time_MinMax reads 0.000001, and a UV_Cell_Grid of 5000 reads
        // 4096.
        v.x = std::isfinite(v.x) ? hold(v.x, info.hardMin, info.hardMax) : info.hardMin;
        v.y = std::isfinite(v.y) ? hold(v.y, info.hardMin, info.hardMax) : info.hardMin;
        break;
    }
    case elLinkParamType::Vec3: {
        elVec3& v = *static_cast<elVec3*>(a);
        for (float* c : {&v.x, &v.y, &v.z})
            *c = std::isfinite(*c) ? hold(*c, info.hardMin, info.hardMax) : 0.0f;
        break;
    }
    case elLinkParamType::Colour: {
        elVec4& v = *static_cast<elVec4*>(a);
        for (float* c : {&v.x, &v.y, &v.z, &v.w})
            *c = std::isfinite(*c) ? hold(*c, info.hardMin, info.hardMax) : 0.0f;
        break;
    }
    // Strings and Bools have no limits to hold and pass through unchanged.
    default:
        break;
    }
}

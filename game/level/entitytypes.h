// The level's entity types: the 61 scene type names, the factory kind each is
// built by and the value that factory keeps (a camera or trigger mode).
//
// A factory kind's owner installs a maker for it with
// gaEntityManager::setFactoryMaker before the entity manager is created; kinds
// without a maker are registered with a stand-in that skips their entities.
#pragma once

#include <cstddef>
#include <cstdint>

class elSceneEntityFactory;

enum class gaEntityFactoryKind : int32_t {
    node,                  // "EnemyPathNode"
    startingGrid,          // "StartingGrid"
    startPoint,            // "StartPoint"
    finishLine,            // "FinishLine"
    cullingVolume,         // "CullingCuboid"
    snowCuboid,            // "SnowFieldCuboid"
    sceneVarCuboid,        // "SceneVarCuboid"
    paSystem,              // "PASystem"
    prop,                  // "Destructible", "Prop", "PhysXDestructible": one object
    pickup,                // "Pickup"
    exitTrigger,           // "ExitTrigger"
    fixedCamera,           // "FixedCamera" and "StaticCamera": two objects
    cameraTrigger,         // five camera-trigger names, one object each, by mode
    audioSource,           // "audiosource"
    reverb,                // "Reverb"
    bloom,                 // "Bloom"
    rampJump,              // "RampJumpTrigger"
    checkpoint,            // "Checkpoint"
    deathPlane,            // "DeathPlane"
    gate,                  // "Gate"
    driftPoints,           // "DriftPoints"
    driftObject,           // "DriftObject"
    modelLoader,           // "ModelLoader"
    steamVent,             // "SteamVentilationShaft"
    respawnNode,           // "RespawnNode"
    scene,                 // "Scene"
    slalomCourse,          // "SlalomCourse"
    slalomRandom,          // "SlalomRandom"
    slalomDrift,           // "SlalomDrift"
    slalomSpeed,           // "SlalomSpeed"
    interactZone,          // "InteractZone"
    facilityMenu,          // "3DFacilityMenu"
    damageCar,             // "DamageCar"
    vfx,                   // "VFX"
    roamingDrone,          // "RoamingDrone"
    flameGate,             // "FlameGate"
    gateSpeedCheck,        // "GateSpeedCheck"
    gateElimination,       // "GateElimination"
    airCircle,             // "AirCircle"
    bulletObject,          // "BulletObject"
    bulletObjectUpdater,   // "BulletObjectUpdater"
    dragRaceEnd,           // "DragRaceEnd"
    dragRaceParachute,     // "DragRaceParachuteZone"
    physGeneric,           // "PhysGeneric"
    laserTripwire,         // "LaserTripwire"
    wallOfDeath,           // "WallOfDeath"
    pushEventPlane,        // "PushEventPlane"
    gauntletObject,        // "GauntletObject"
    gateOfDeath,           // "GateOfDeath"
    universalTrigger,      // "UniversalTrigger"
    animatedObject,        // "AnimatedObject"
    forgetMagic,           // "ForgetMagic"
    proximityMineTarget,   // "ProximityMineTarget"
    snapShot,              // "SnapShot"
    count
};

struct gaEntityTypeRow {
    const char* typeName;
    gaEntityFactoryKind kind;
    int32_t value;  // kept by the factory; 0 where the table gives none
};

// The 61 rows in registration order.
constexpr size_t kEntityTypeCount = 61;
extern const gaEntityTypeRow kEntityTypes[kEntityTypeCount];

// Makes the factory of one kind for a row's value. May return null, which
// leaves the stand-in in place.
using gaEntityFactoryMaker = elSceneEntityFactory* (*)(int32_t value);

const char* gaEntityFactoryKindName(gaEntityFactoryKind kind);

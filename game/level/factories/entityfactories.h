// The factories of the level's placed objects: path nodes, start and finish, volumes
// handed to the environment, sounds, drift triggers, hub menus, effects, physics-driven
// and animated obstacles, the wall of death, steam vents and mine targets.
#pragma once
#include <cstdint>

#include "engine/core/names/token.h"
#include "engine/scene/sceneentityfactory.h"

class elScenePropertyList;

// Registers the factories below for their type names with the entity manager (before
// it is created).
void gaInstallLevelFactories();
// Connects the level objects to the game object's views, generator, step time and
// current event.
void gaInstallLevelGameHooks();

// Adds each entity as a node of gaNodeManager's graph; nothing happens without a graph.
class gaEntityNodeFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Turns each entity into a respawn point and a start transform for the grid it names.
class gaEntityStartingGridFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Accepts every entity and creates nothing.
class gaEntityStartPoint : public elSceneEntityFactory {
public:
    int32_t create(const char*, const char*, const elMatrix43&, const elScenePropertyList&) override { return 0; }
};

// Reserves gaTriggerTimeTrialCheckpoint pool entries; create makes nothing.
class gaTriggerTimeTrialCheckpointFactory : public elSceneEntityFactory {
public:
    void reservePool(int32_t ignored, uint32_t count) override;
    int32_t create(const char*, const char*, const elMatrix43&, const elScenePropertyList&) override { return 0; }
};

// Hands the finish position and a finish trigger to the services; Style is required.
class gaEntityFinishLineFactory : public elSceneEntityFactory {
public:
    // "Immediate" 0, "ForceToStop" 1, "SkidOut" 2, any other text 0; compared exactly.
    static int32_t styleOf(const char* text);
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Passes each transform to addSnowCuboid.
class gaEntitySnowCuboidFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Passes each transform to addLightingZone.
class gaEntitySceneVarCuboidFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Passes each transform to addPASystem.
class gaEntityPASystemFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Adds a sound emitter for a required Sample, with its range set by the transform's first row.
class gaEntityAudioSourceFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;

    // A Sample whose token equals this one creates no emitter.
    elAudioName none{"NONE"};
};

// Builds one drift trigger per entity from its Type, model and points.
class gaEntityDriftTriggerFactory : public elSceneEntityFactory {
public:
    void reservePool(int32_t ignored, uint32_t count) override;
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Sets the hub anchor for the menu type the entity names.
class gaEntity3DFacilityMenuFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;

    // Kept from one entity to the next: an entity without a known type takes the
    // previous entity's.
    int32_t menuType = 0;
};

// Describes one effect instance per entity; create always passes a transform, so it never gets
// createAt's 1.
class gaEntityVFXFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
    // 1 without a transform, creating nothing.
    int32_t createAt(const char* name, const elMatrix43* transform, const elScenePropertyList& properties);
};

// Adds a gaBulletObject to the bullet object manager; returns 1 when BulletFile is absent.
class gaEntityBulletObjectFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Adds a physics trigger and a timed wall piece for each entity that has both resources.
class gaEntityWallOfDeathFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Turns the entity's third row and position into a plane passed to addPushPlane.
class gaEntityPushPlane : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Reserves gaEntityGauntlet pool entries and adds one gauntlet object per entity to the gauntlet
// manager.
class gaEntityGauntletFactory : public elSceneEntityFactory {
public:
    void reservePool(int32_t ignored, uint32_t count) override;
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Adds a rotating gate with its own visual to the wall of death manager.
class gaEntityGateOfDeathFactory : public elSceneEntityFactory {
public:
    void reservePool(int32_t ignored, uint32_t count) override;
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Adds one animated object to the animated object manager for each entity that has a ModelResName.
class gaEntityAnimObjFactory : public elSceneEntityFactory {
public:
    void reservePool(int32_t ignored, uint32_t count) override;
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Adds a steam vent with its frequency, offset and chance to the vent manager.
class gaEntitySteamVentFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;

    elAudioName none{"NONE"};
};

// Adds one proximity mine target per entity to the target manager.
class gaProximityMineTargetFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

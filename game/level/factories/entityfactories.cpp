/*
 * Turns placed scene entities into level objects. Each factory's create reads the entity's
 * transform and its properties through the gaSceneProps helpers, then hands a descriptor to a
 * gaLevelFactoryServices hook or to a manager's instance(). A null hook or a null instance makes
 * the factory skip that step, and it still returns 0. A required text property that is absent
 * skips the entity with a message on stderr. The reservePool overrides size pool table entries
 * with the count they are given, and the hub menu's menuType is the only state that changes from
 * one entity to the next.
 */
#include "game/level/factories/entityfactories.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/memory/pooltable.h"
#include "engine/scene/scenepropertylist.h"
#include "engine/visual/visual3d.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/factories/scenepath.h"
#include "game/level/factories/sceneprops.h"
#include "game/level/factories/triggereffectlist.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/bulletobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"

using namespace gaSceneProps;

namespace {

// Pi over 180: a MaxRotAngle of 90 degrees becomes about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453293f;

// A required text that is absent: the entity is skipped with a message.
bool missing(const char* value, const char* type, const char* name, const char* key) {
    if (value) return false;
    std::fprintf(stderr, "pelmar: %s \"%s\" skipped: it has no \"%s\"\n", type, name ? name : "", key);
    return true;
}

// Null becomes an empty string, so optional texts can be stored without a check.
std::string copyText(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

// Resets every hook to null, after which each factory skips every service step.
void gaLevelFactoryServices::clear() {
    addRespawnPoint = nullptr;
    setStartTransform = nullptr;
    setFinishLine = nullptr;
    addSnowCuboid = nullptr;
    addLightingZone = nullptr;
    addFinishLineTrigger = nullptr;
    addDriftTrigger = nullptr;
    addPhysTrigger = nullptr;
    addPASystem = nullptr;
    addSoundEmitter = nullptr;
    addVfx = nullptr;
    setHubAnchor = nullptr;
    addPushPlane = nullptr;
    eventIdName = nullptr;
    messagePoints = nullptr;
}

int32_t gaEntityNodeFactory::create(const char*, const char* name, const elMatrix43& transform,
                                    const elScenePropertyList& properties) {
    gaNodeManager* graph = gaNodeManager::instance();
    // Without a node graph the entity is dropped; the return is 0 either way.
    if (!graph) return 0;
    // parseNode builds the node from the entity's name, properties and transform before it joins
    // the graph.
    graph->addNode(graph->parseNode(name, properties, transform));
    return 0;
}

int32_t gaEntityStartingGridFactory::create(const char*, const char*, const elMatrix43& transform,
                                            const elScenePropertyList& properties) {
    // The grid's position becomes a respawn point that faces along the transform's third row.
    if (gaLevelFactoryServices::addRespawnPoint) gaLevelFactoryServices::addRespawnPoint(transform.translation(), transform.row[2]);
    const char* grid = text(properties, "GridName");
    // A missing GridName gives an empty grid name rather than skipping the entity.
    if (gaLevelFactoryServices::setStartTransform) gaLevelFactoryServices::setStartTransform(transform, elName(grid ? grid : ""));
    return 0;
}

void gaTriggerTimeTrialCheckpointFactory::reservePool(int32_t, uint32_t count) {
    // Only reserves pool space; create makes nothing for this kind.
    elPoolTable::reserve(elPoolId::gaTriggerTimeTrialCheckpoint, count);
}

int32_t gaEntityFinishLineFactory::styleOf(const char* style) {
    // Compared exactly, letter case included: scene files rely on it.
    if (!style) return 0;
    // For example "SkidOut" gives 2, while "skidout" or "Immediate" falls through to 0.
    if (std::strcmp(style, "ForceToStop") == 0) return 1;
    if (std::strcmp(style, "SkidOut") == 0) return 2;
    return 0;
}

int32_t gaEntityFinishLineFactory::create(const char*, const char* name, const elMatrix43& transform,
                                          const elScenePropertyList& properties) {
    const char* style = text(properties, "Style");
    // Without a Style, neither the finish position nor the trigger is set.
    if (missing(style, "FinishLine", name, "Style")) return 0;
    // The finish position is the transform's translation; the trigger gets the whole transform.
    if (gaLevelFactoryServices::setFinishLine) gaLevelFactoryServices::setFinishLine(transform.translation());
    if (gaLevelFactoryServices::addFinishLineTrigger) {
        gaLevelFactoryServices::addFinishLineTrigger(name, transform, styleOf(style), flagOf(properties, "DelayUntilOnGround"));
    }
    return 0;
}

int32_t gaEntitySnowCuboidFactory::create(const char*, const char*, const elMatrix43& transform,
                                          const elScenePropertyList&) {
    if (gaLevelFactoryServices::addSnowCuboid) gaLevelFactoryServices::addSnowCuboid(transform);
    return 0;
}

int32_t gaEntitySceneVarCuboidFactory::create(const char*, const char*, const elMatrix43& transform,
                                              const elScenePropertyList&) {
    if (gaLevelFactoryServices::addLightingZone) gaLevelFactoryServices::addLightingZone(transform);
    return 0;
}

int32_t gaEntityPASystemFactory::create(const char*, const char*, const elMatrix43& transform,
                                        const elScenePropertyList&) {
    if (gaLevelFactoryServices::addPASystem) gaLevelFactoryServices::addPASystem(transform);
    return 0;
}

int32_t gaEntityAudioSourceFactory::create(const char*, const char* name, const elMatrix43& transform,
                                           const elScenePropertyList& properties) {
    const char* sample = text(properties, "Sample");
    if (missing(sample, "audiosource", name, "Sample")) return 0;
    const elAudioName token(sample);
    // A Sample whose token equals the factory's "NONE" token means no sound, so nothing is added.
    if (token == none) return 0;
    const float minDistance = number(properties, "MinDistance");
    // Half the length of the first row: a row of length 20 gives a maximum distance of 10.
    const float maxDistance = transform.row[0].length() * 0.5f;
    if (gaLevelFactoryServices::addSoundEmitter) {
        gaLevelFactoryServices::addSoundEmitter(token, minDistance, maxDistance, transform.translation());
    }
    return 0;
}

void gaEntityDriftTriggerFactory::reservePool(int32_t, uint32_t count) {
    // reservePool gets no property list, so each of the three drift pools is given the full count.
    elPoolTable::reserve(elPoolId::gaTriggerDriftDpad, count);
    elPoolTable::reserve(elPoolId::gaTriggerDriftHpad, count);
    elPoolTable::reserve(elPoolId::gaTriggerDriftRslide, count);
}

int32_t gaEntityDriftTriggerFactory::create(const char*, const char* name, const elMatrix43& transform,
                                            const elScenePropertyList& properties) {
    const char* type = text(properties, "Type");
    const char* model = text(properties, "ResourcePath");
    // Both texts are required; the first one that is absent is reported and the entity is skipped.
    if (missing(type, "DriftObject", name, "Type") || missing(model, "DriftObject", name, "ResourcePath")) return 0;
    gaDriftTriggerDesc desc;
    // Type maps to kind 0 to 3; any other text skips the entity without a message.
    if (std::strcmp(type, "DonutPad") == 0) desc.kind = 0;
    else if (std::strcmp(type, "RailSlide") == 0) desc.kind = 1;
    else if (std::strcmp(type, "HotSpots") == 0) desc.kind = 2;
    else if (std::strcmp(type, "DriftGate") == 0) desc.kind = 3;
    else return 0;
    desc.name = name;
    desc.transform = transform;
    // The model is set only when gaSceneNameIsSafe accepts the path; otherwise desc keeps its
    // default model and the trigger is still added.
    if (gaSceneNameIsSafe(model, "drift object model")) desc.model = elModelResource(model);
    // Kept as it is: points are truncated toward zero.
    desc.points = gaSaturateToInt(number(properties, "Points"));
    desc.scaleVisual = flagOf(properties, "ScaleVisual", true);
    // Drift gates add the points-table value of message 2 at 1.0: Points 100 and a table value of
    // 50 give 150.
    if (desc.kind == 3 && gaLevelFactoryServices::messagePoints) {
        desc.points = gaSaturateToInt(static_cast<float>(desc.points) + gaLevelFactoryServices::messagePoints(2, 1.0f));
    }
    if (gaLevelFactoryServices::addDriftTrigger) gaLevelFactoryServices::addDriftTrigger(desc);
    return 0;
}

int32_t gaEntity3DFacilityMenuFactory::create(const char*, const char*, const elMatrix43& transform,
                                              const elScenePropertyList& properties) {
    // Kept as it is: a missing or unknown type keeps the previous entity's.
    if (const char* type = text(properties, "Type")) {
        // strncmp with a bound of 24 stops at the shorter literal's terminator, so each test is an
        // exact match.
        if (std::strncmp(type, "EnvironmentSelect", 24) == 0) menuType = 0;
        else if (std::strncmp(type, "VehicleSelect", 24) == 0) menuType = 1;
        else if (std::strncmp(type, "Archives", 24) == 0) menuType = 2;
        else if (std::strncmp(type, "CareerDepartment", 24) == 0) menuType = 3;
    }
    // VehicleSelect (1) sets no anchor; the other three types place the hub anchor at the entity's
    // position.
    if (menuType != 1 && gaLevelFactoryServices::setHubAnchor) gaLevelFactoryServices::setHubAnchor(menuType, transform.translation());
    return 0;
}

int32_t gaEntityVFXFactory::create(const char*, const char* name, const elMatrix43& transform,
                                   const elScenePropertyList& properties) {
    // Passes the transform's address, so the null case in createAt never arises from here.
    return createAt(name, &transform, properties);
}

int32_t gaEntityVFXFactory::createAt(const char* name, const elMatrix43* transform,
                                     const elScenePropertyList& properties) {
    if (!transform) return 1;
    const char* vfxName = text(properties, "VFXName");
    const char* filePath = text(properties, "FilePath");
    if (missing(vfxName, "VFX", name, "VFXName") || missing(filePath, "VFX", name, "FilePath")) return 0;
    char script[128];
    // The script path is "scripts/vfx/" followed by FilePath; when gaFormatScenePath fails the
    // entity is skipped.
    if (!gaFormatScenePath(script, sizeof script, "effect script", filePath, "scripts/vfx/%s", filePath)) return 0;
    gaVfxDesc desc;
    desc.cullDistance = number(properties, "CullDistance");
    desc.name = elLinkName(vfxName);
    // scriptPath points into the local buffer, so it is valid only during the addVfx call.
    desc.scriptPath = script;
    desc.transform = *transform;
    desc.active = flagOf(properties, "Active");
    if (gaLevelFactoryServices::addVfx) gaLevelFactoryServices::addVfx(desc);
    return 0;
}

int32_t gaEntityBulletObjectFactory::create(const char*, const char* name, const elMatrix43& transform,
                                            const elScenePropertyList& properties) {
    const char* file = text(properties, "BulletFile");
    // Without BulletFile the return is 1 and no message is printed, unlike the texts checked by
    // missing.
    if (!file) return 1;
    gaBulletObjectManager* manager = gaBulletObjectManager::instance();
    if (!manager) return 0;
    manager->add(new gaBulletObject(name, file, transform));
    return 0;
}

int32_t gaEntityWallOfDeathFactory::create(const char*, const char* name, const elMatrix43& transform,
                                           const elScenePropertyList& properties) {
    const char* collision = text(properties, "CollisionResource");
    const char* visual = text(properties, "VisualResource");
    if (missing(collision, "WallOfDeath", name, "CollisionResource") ||
        missing(visual, "WallOfDeath", name, "VisualResource")) {
        return 0;
    }
    // The effect list is read against this transform; readWallPiece reports whether the piece has
    // an effect cue, which is then copied into cue.
    gaTriggerEffectList effects(&transform);
    const bool hasCue = effects.readWallPiece(name, properties);
    gaVfxCue cue = effects.effect;

    gaPhysTriggerDesc trigger;
    trigger.collisionOffset = elVec3(number(properties, "CollisionOffsetX"), number(properties, "CollisionOffsetY"),
                                     number(properties, "CollisionOffsetZ"));
    trigger.transform = transform;
    trigger.name = name;
    trigger.index = gaSaturateToInt(number(properties, "Index"));
    trigger.collisionResource = collision;
    trigger.visualResource = visual;
    // cue lives on this stack frame, so the pointer is valid only during addPhysTrigger.
    trigger.effectCue = hasCue ? &cue : nullptr;
    trigger.nodeName = text(properties, "NodeName");
    if (gaLevelFactoryServices::addPhysTrigger) gaLevelFactoryServices::addPhysTrigger(trigger);

    // The trigger is handed over first; the piece timing is added only when the wall manager
    // exists.
    if (gaWallOfDeathManager* wall = gaWallOfDeathManager::instance()) {
        gaWallOfDeathManager::Piece piece;
        // The piece reuses the trigger's index.
        piece.index = trigger.index;
        // An absent GroupID gives -1, while a present one is converted the same way as Index.
        piece.groupId = has(properties, "GroupID") ? gaSaturateToInt(number(properties, "GroupID")) : -1;
        piece.timeOut = number(properties, "TimeOut");
        piece.timeOutVariance = number(properties, "TimeOutVariance");
        piece.timeIn = number(properties, "TimeIn");
        piece.timeInVariance = number(properties, "TimeInVariance");
        wall->addPiece(piece);
    }
    return 0;
}

int32_t gaEntityPushPlane::create(const char*, const char*, const elMatrix43& transform, const elScenePropertyList&) {
    // The normal is the transform's third row, normalised, and d makes dot(normal, p) + d zero at
    // the entity's position: normal (0,1,0) and position (0,5,0) give d = -5.
    const elVec3 normal = transform.row[2].normalised();
    if (gaLevelFactoryServices::addPushPlane) {
        gaLevelFactoryServices::addPushPlane(normal, -elVec3::dot(normal, transform.translation()));
    }
    return 0;
}

void gaEntityGauntletFactory::reservePool(int32_t, uint32_t count) {
    elPoolTable::reserve(elPoolId::gaEntityGauntlet, count);
}

int32_t gaEntityGauntletFactory::create(const char*, const char* name, const elMatrix43& transform,
                                        const elScenePropertyList& properties) {
    gaGauntletManager* manager = gaGauntletManager::instance();
    if (!manager) return 0;
    gaGauntletDesc desc;
    desc.transform = transform;
    // With GAFXName present but empty the effect takes the entity's name; with it absent, desc
    // keeps its default effect name.
    if (has(properties, "GAFXName")) {
        const char* effect = text(properties, "GAFXName");
        desc.effectName = effect && effect[0] ? effect : copyText(name);
    }
    static const char* const kSounds[3] = {"SfxName_1", "SfxName_2", "SfxName_3"};
    // An absent sound name becomes an empty string.
    for (int i = 0; i < 3; ++i) desc.soundNames[i] = copyText(text(properties, kSounds[i]));
    desc.collisionOffset[0] = number(properties, "CollisionOffsetX");
    desc.collisionOffset[1] = number(properties, "CollisionOffsetY");
    desc.collisionOffset[2] = number(properties, "CollisionOffsetZ");
    const char* resource = text(properties, "ResourceName");
    desc.resourceName = resource ? resource : "";
    desc.frameOffset = number(properties, "FrameOffset");
    // AnimationSpeed defaults to 1 and AnimationLoop to true when absent.
    desc.animationSpeed = number(properties, "AnimationSpeed", 1.0f);
    desc.capRadius = number(properties, "CapRadius");
    desc.capMass = number(properties, "CapMass");
    desc.capRotationalVelocity = number(properties, "CapRotationalVelocity");
    desc.animationLoop = flagOf(properties, "AnimationLoop", true) ? 1 : 0;
    if (gaGauntletObject* object = new gaGauntletObject(desc)) manager->add(object);
    return 0;
}

void gaEntityGateOfDeathFactory::reservePool(int32_t, uint32_t count) {
    // Each gate creates one elVisual3d, so the count reserves entries in that pool.
    elPoolTable::reserve(elPoolId::elVisual3d, count);
}

int32_t gaEntityGateOfDeathFactory::create(const char*, const char* name, const elMatrix43& transform,
                                           const elScenePropertyList& properties) {
    const char* resource = text(properties, "VisualResource");
    if (missing(resource, "GateOfDeath", name, "VisualResource")) return 0;
    gaWallOfDeathManager* wall = gaWallOfDeathManager::instance();
    if (!wall) return 0;
    gaWallOfDeathManager::Gate gate;
    gate.maxRotAngle = number(properties, "MaxRotAngle") * kDegreesToRadians;
    gate.timeToRotate = number(properties, "TimeToRotate");
    gate.transform = transform;
    gate.visual = elSSP<elVisual3d>(new elVisual3d());
    // The visual takes the gate's transform and is marked dirty, and its model is set only when
    // gaSceneNameIsSafe accepts the resource; the gate is added either way.
    if (gate.visual) {
        if (gaSceneNameIsSafe(resource, "gate model")) gate.visual->model = elModelResource(resource);
        gate.visual->transform = transform;
        gate.visual->markDirty();
    }
    wall->addGate(gate);
    return 0;
}

void gaEntityAnimObjFactory::reservePool(int32_t, uint32_t count) {
    elPoolTable::reserve(elPoolId::gaEntityAnimObj, count);
}

int32_t gaEntityAnimObjFactory::create(const char*, const char* name, const elMatrix43& transform,
                                       const elScenePropertyList& properties) {
    const char* model = text(properties, "ModelResName");
    if (missing(model, "AnimatedObject", name, "ModelResName")) return 0;
    gaEntityAnimObjManager* manager = gaEntityAnimObjManager::instance();
    if (!manager) return 0;
    gaAnimObjectDesc desc;
    desc.transform = transform;
    // ANMName and SfxAudioDefName become empty strings when absent; AnimResName is assigned as
    // text returns it.
    desc.name = copyText(text(properties, "ANMName"));
    desc.soundName = copyText(text(properties, "SfxAudioDefName"));
    desc.modelName = model;
    desc.animationName = text(properties, "AnimResName");
    desc.loop = flagOf(properties, "AnimLoop") ? 1 : 0;
    // VisibleWhenNotAnimating defaults to true and AnimSpeed to 1; the other flags use flagOf's
    // default.
    desc.visibleWhenNotAnimating = flagOf(properties, "VisibleWhenNotAnimating", true) ? 1 : 0;
    desc.startOnLoad = flagOf(properties, "StartOnLoad") ? 1 : 0;
    desc.noShadows = flagOf(properties, "DisableShadows") ? 1 : 0;
    desc.frameOffset = number(properties, "FrameOffset");
    desc.speed = number(properties, "AnimSpeed", 1.0f);
    if (gaAnimObject* object = new gaAnimObject(desc)) manager->add(object);
    return 0;
}

int32_t gaEntitySteamVentFactory::create(const char*, const char*, const elMatrix43& transform,
                                         const elScenePropertyList& properties) {
    gaSteamVentManager* vents = gaSteamVentManager::instance();
    if (!vents) return 0;
    // Absent properties give a frequency of 5 and a steam chance of 0.5; VentFreqOffset uses
    // number's own default.
    vents->addVent(transform, number(properties, "VentFrequency", 5.0f), number(properties, "VentFreqOffset"),
                   number(properties, "SteamChance", 0.5f));
    return 0;
}

int32_t gaProximityMineTargetFactory::create(const char*, const char*, const elMatrix43& transform,
                                             const elScenePropertyList& properties) {
    gaProximityMineTargetManager* targets = gaProximityMineTargetManager::instance();
    if (!targets) return 0;
    // A target id joins the current event's id name with targetId; without the eventIdName hook
    // the event part is an empty text.
    if (has(properties, "targetId")) {
        const char* event = gaLevelFactoryServices::eventIdName ? gaLevelFactoryServices::eventIdName() : "";
        targets->addTarget(gaProximityMineTargetManager::makeId(event, text(properties, "targetId")),
                           transform.translation());
    } else {
        // Without targetId, a target with an empty id and a default position is still added.
        targets->addTarget(std::string(), elVec3());
    }
    return 0;
}

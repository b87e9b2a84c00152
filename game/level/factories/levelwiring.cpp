// Puts the level's factories in place of the stand-ins and connects the level objects
// to the game object: its views, its shared generator, its step time and its event.
#include <string>

#include "engine/visual/visual3d.h"
#include "game/audio/voeventmanager.h"
#include "game/camera/camerafixed.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/factories/levelviews.h"
#include "game/level/factories/obstaclesounds.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"

namespace {

// Every factory kind except the fixed camera goes through this maker. The registry's value is
// ignored, and a default-constructed F is returned to the entity manager as a base pointer.
template <class F>
elSceneEntityFactory* make(int32_t) {
    return new F();
}

// Hands out the address of the game's own random word, so every hooked user advances one shared
// sequence. Returns null when no game object exists.
uint32_t* gameRandomWord() {
    gaGame* game = gaGame::instance();
    return game ? &game->randomWord : nullptr;
}

// Returns the scaled step time as it stands when called. The gauntlet, animated-object and
// wall-of-death managers are all hooked to this, so they advance by the same amount within a
// frame.
float frameSeconds() { return stepTimeScaled; }

// The registry's value tells the two camera types apart: 0 "FixedCamera", 1 "StaticCamera".
elSceneEntityFactory* makeFixedCamera(int32_t value) {
    // Any value other than 1, not only 0, gives the fixed kind.
    return new gaCameraFixedFactory(value == 1 ? gaCameraFixedFactory::Static : gaCameraFixedFactory::Fixed);
}

// View 0 is looked up on every call. When the game or that view is missing, the visual is not
// added and nothing records the miss.
void addToMainView(elVisual* visual) {
    gaGame* game = gaGame::instance();
    if (!game) return;
    if (elSSP<gaView> view = game->getView(0)) view->addVisual(visual);
}

// This is the counterpart of addToMainView and also reaches view 0 only.
void removeFromMainView(elVisual* visual) {
    gaGame* game = gaGame::instance();
    if (!game) return;
    if (elSSP<gaView> view = game->getView(0)) view->removeVisual(visual);
}

// The game object chooses the views. False is passed as its second argument, which loadTrack
// computes for the track visual.
void addToViews(elVisual* visual) {
    if (gaGame* game = gaGame::instance()) game->addVisualToViews(visual, false);
}

void removeFromViews(elVisual* visual) {
    if (gaGame* game = gaGame::instance()) game->removeVisualFromViews(visual);
}

// Returns -1 when no event setup exists. The wall-of-death manager receives this through its
// services.
int32_t eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

// The pointer is the setup's own string buffer and lasts only while that event name is unchanged.
// With no setup it is a literal empty string.
const char* eventIdName() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->event.eventName.c_str() : "";
}

// The level environment's side of the factories and the graph.
void setStartTransform(const elMatrix43& transform, const elName& grid) {
    // Without a level environment the start transform is dropped silently.
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->setStartTransform(transform, grid);
}

// Stores the position and raises the flag that finishStart tests. A second finish line overwrites
// the first.
void setFinishLine(const elVec3& position) {
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) {
        env->finishLinePosition = position;
        env->hasFinishLine = 1;
    }
}

void addLightingZone(const elMatrix43& transform) {
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->addLightingZone(transform);
}

// Replaces the point in place with the ground hit below it. With no environment, or no hit, the
// point is unchanged.
void groundSnap(elVec3& point) {
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) point = env->snapToGround(point);
}

// Reports the start transform's translation, not the finish position, and only once a finish line
// has been set. Before that it returns false and leaves start as it was.
bool finishStart(elVec3& start) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env || !env->hasFinishLine) return false;
    start = env->startTransform.translation();
    return true;
}

// Delegates to the environment, which disables the ring-floor primitive and takes its body out of
// the physics world.
void removeFloor() {
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->removeWallOfDeathFloor();
}

// The level's standard shadow for a placed object: its own model casts, in the
// environment's shadow colours. Gauntlet objects (kind 0) keep the extra flag set
// and no shadow index; animated objects (kind 1) also get the shadow distance and
// their draw priority.
void addShadow(elVisual3d* visual, int kind) {
    // A null visual gets no shadow, and for kind 1 no radius or classification either.
    if (!visual) return;
    elSSP<elVisualShadow> shadow(new elVisualShadow());
    // The shadow takes the visual's model as it is at this call.
    shadow->shadowModel = visual->model;
    shadow->flags2[2] = 1;
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    // Without an environment the shadow keeps its default colours but is still attached.
    if (env) {
        shadow->setColour(env->shadowColour);
        shadow->colours[1] = env->shadowAmbientColour;
    }
    // Any kind other than 0 and 1 gets only the shared settings above.
    if (kind == 0) {
        shadow->flags1[0] = 1;
        shadow->shadowTag = -1;
    }
    visual->setShadow(shadow.get());
    if (kind == 1) {
        visual->radiusFactor = 3.3f;
        if (env) env->classifyVisual(visual);
    }
}

}  // namespace

// Each kind gets one maker. Only the fixed camera uses the registry value, to choose between the
// fixed and static kinds.
void gaInstallLevelFactories() {
    using K = gaEntityFactoryKind;
    gaEntityManager::setFactoryMaker(K::node, &make<gaEntityNodeFactory>);
    gaEntityManager::setFactoryMaker(K::startingGrid, &make<gaEntityStartingGridFactory>);
    gaEntityManager::setFactoryMaker(K::startPoint, &make<gaEntityStartPoint>);
    gaEntityManager::setFactoryMaker(K::finishLine, &make<gaEntityFinishLineFactory>);
    gaEntityManager::setFactoryMaker(K::snowCuboid, &make<gaEntitySnowCuboidFactory>);
    gaEntityManager::setFactoryMaker(K::sceneVarCuboid, &make<gaEntitySceneVarCuboidFactory>);
    gaEntityManager::setFactoryMaker(K::paSystem, &make<gaEntityPASystemFactory>);
    gaEntityManager::setFactoryMaker(K::audioSource, &make<gaEntityAudioSourceFactory>);
    gaEntityManager::setFactoryMaker(K::checkpoint, &make<gaTriggerTimeTrialCheckpointFactory>);
    gaEntityManager::setFactoryMaker(K::driftObject, &make<gaEntityDriftTriggerFactory>);
    gaEntityManager::setFactoryMaker(K::steamVent, &make<gaEntitySteamVentFactory>);
    gaEntityManager::setFactoryMaker(K::facilityMenu, &make<gaEntity3DFacilityMenuFactory>);
    gaEntityManager::setFactoryMaker(K::vfx, &make<gaEntityVFXFactory>);
    gaEntityManager::setFactoryMaker(K::bulletObject, &make<gaEntityBulletObjectFactory>);
    gaEntityManager::setFactoryMaker(K::wallOfDeath, &make<gaEntityWallOfDeathFactory>);
    gaEntityManager::setFactoryMaker(K::pushEventPlane, &make<gaEntityPushPlane>);
    gaEntityManager::setFactoryMaker(K::gauntletObject, &make<gaEntityGauntletFactory>);
    gaEntityManager::setFactoryMaker(K::gateOfDeath, &make<gaEntityGateOfDeathFactory>);
    gaEntityManager::setFactoryMaker(K::animatedObject, &make<gaEntityAnimObjFactory>);
    gaEntityManager::setFactoryMaker(K::proximityMineTarget, &make<gaProximityMineTargetFactory>);
    gaEntityManager::setFactoryMaker(K::fixedCamera, &makeFixedCamera);
}

// Every wrapper installed here looks up its singleton at call time and returns early, or gives a
// neutral value, when that singleton is absent. Installing before those objects exist therefore
// has no effect until they do.
void gaInstallLevelGameHooks() {
    gaLevelViews::addToMainView = &addToMainView;
    gaLevelViews::removeFromMainView = &removeFromMainView;
    gaLevelViews::addToViews = &addToViews;
    gaLevelViews::removeFromViews = &removeFromViews;
    gaLevelViews::addShadow = &addShadow;
    // The sound makers are installed together with the other hooks, so one call wires both.
    gaInstallLevelSoundHooks();
    gaNodeManager::randomWordHook = &gameRandomWord;
    gaGauntletManager::frameSecondsHook = &frameSeconds;
    gaAnimObject::frameSecondsHook = &frameSeconds;
    gaWallOfDeathManager::services.gameRandomWord = &gameRandomWord;
    gaWallOfDeathManager::services.eventType = &eventType;
    gaWallOfDeathManager::services.frameSeconds = &frameSeconds;
    // The wall of death hands over elVisual3d pointers; these lambdas pass them on to the view-0
    // functions above.
    gaWallOfDeathManager::services.addToView = [](elVisual3d* v) { addToMainView(v); };
    gaWallOfDeathManager::services.removeFromView = [](elVisual3d* v) { removeFromMainView(v); };
    gaLevelFactoryServices::eventIdName = &eventIdName;
    gaLevelFactoryServices::setStartTransform = &setStartTransform;
    gaLevelFactoryServices::setFinishLine = &setFinishLine;
    gaLevelFactoryServices::addLightingZone = &addLightingZone;
    // Each call appends a point, and nothing here removes one.
    gaLevelFactoryServices::addPASystem = [](const elMatrix43& transform) {
        if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->paPoints.push_back(transform);
    };
    gaNodeManager::groundSnapHook = &groundSnap;
    gaNodeManager::finishStartHook = &finishStart;
    gaWallOfDeathManager::services.removeFloor = &removeFloor;
    // The steam-vent manager is looked up on each tick, so a level without one updates and rearms
    // nothing.
    gaLevelEnvironment::steamVentsUpdate = [](float seconds) {
        if (gaSteamVentManager* vents = gaSteamVentManager::instance()) vents->update(seconds);
    };
    gaLevelEnvironment::steamVentsRearm = [] {
        if (gaSteamVentManager* vents = gaSteamVentManager::instance()) vents->resetVents();
    };
}

// gaEntityManager: the level's entry to its scene files.
//
// Construction registers a factory for each of the 61 entity type names with
// the scene manager; loadLevelScenes reads the level's scene files between
// two calls to the listeners; destruction deletes the scene manager with
// every factory and gives back the level-object pools that hold no live
// object.
//
// How an owner puts its factory in place: before the manager is created (at
// start-up, or before each level load), call
//     gaEntityManager::setFactoryMaker(gaEntityFactoryKind::gate, &makeGateFactory);
// The maker is called with the row's value once per registered object (once
// for the three prop names, once per camera-trigger name, ...). Kinds without
// a maker, or whose maker returns null, get a gaEntitySkipFactory that drops
// their entities. An owner may also call
// elSceneManager::instance()->registerFactory(name, factory) after creation,
// which deletes the stand-in under that name.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory/pooltable.h"
#include "engine/scene/sceneentityfactory.h"
#include "game/base/singleton.h"
#include "game/level/entitytypes.h"

// Stand-in factory: counts and drops the entities of a kind whose owner has
// not put its own factory in place.
class gaEntitySkipFactory : public elSceneEntityFactory {
public:
    gaEntitySkipFactory(gaEntityFactoryKind kind, int32_t value) : kind(kind), value(value) {}
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;

    gaEntityFactoryKind kind;
    int32_t value;
    int32_t skipped = 0;
};

class gaEntityManager : public gaSingleton<gaEntityManager> {
public:
    static constexpr const char* kSingletonName = "gaEntityManager";

    // Told before the level's scene files are read and after all of them.
    class Listener {
    public:
        virtual void onScenesLoading() = 0;
        virtual void onScenesLoaded() = 0;
        virtual ~Listener() = default;
    };

    // What loadLevelScenes needs of the trigger area, installed by its owner.
    // Unset hooks are skipped.
    struct TriggerHooks {
        void (*beginNaming)() = nullptr;              // zero the name counters, prefix = event name
        void (*endNaming)() = nullptr;                // counters 0, prefix ""
        void (*deleteRemovableTriggers)() = nullptr;  // before the "_replay" scene
    };

    // The 36 level-object pools given back at destruction, in order.
    static constexpr size_t kPoolCount = 36;
    static const elPoolId kPools[kPoolCount];

    gaEntityManager();
    ~gaEntityManager();
    gaEntityManager(const gaEntityManager&) = delete;
    gaEntityManager& operator=(const gaEntityManager&) = delete;

    static void setFactoryMaker(gaEntityFactoryKind kind, gaEntityFactoryMaker maker);
    static gaEntityFactoryMaker factoryMaker(gaEntityFactoryKind kind);
    // Forgets every maker (tests).
    static void clearFactoryMakers();
    static void setTriggerHooks(const TriggerHooks& hooks);
    static const TriggerHooks& triggerHooks();

    // Appends, duplicates included.
    void addListener(Listener* listener);
    // Removes the first occurrence; the others keep their order.
    void removeListener(Listener* listener);
    const std::vector<Listener*>& listeners() const { return m_listeners; }

    // Reads scenes/F/T.kvsc, then T_art.kvsc and T_replay.kvsc when they
    // exist (T the event set-up's track name, F its first three characters).
    // The camera set-ups are emptied first, so they are always those of the
    // scenes loaded last. Before the "_replay" scene the camera set-ups and
    // the removable triggers are emptied again, so it replaces them. A second call creates every
    // entity again (kept as is: the scene swapper rebuilds the manager first).
    void loadLevelScenes();

    // Scene paths of a track name: base, "_art" and "_replay" (tests and the
    // loader's checks).
    static void scenePaths(const char* trackName, char (&base)[128], char (&art)[256], char (&replay)[128]);

private:
    std::vector<Listener*> m_listeners;
};

// elSceneManager: reads scene files and hands each entity to the factory
// registered under its type name. It knows nothing of the kinds of level
// object; the game registers the factories.
//
// One global instance, made by the first instance() call and deleted by
// destroyInstance() (the level teardown or the front end's own); the next
// instance() call makes a new, empty manager.
//
// Type names are matched exactly, byte for byte (case-sensitive); entities of
// a type without an enabled factory are dropped silently. Kept as is: the
// scene files and the level's type table are written around both rules.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/math/matrix43.h"
#include "engine/scene/sceneentityfactory.h"
#include "engine/scene/scenepropertylist.h"

class elSceneManager {
public:
    static elSceneManager* instance();
    // The current manager, or null; makes none.
    static elSceneManager* peekInstance() { return s_instance; }
    // Deletes the manager (and every factory it owns) and clears the global.
    static void destroyInstance();

    elSceneManager() = default;
    elSceneManager(const elSceneManager&) = delete;
    elSceneManager& operator=(const elSceneManager&) = delete;
    // Deletes each owned factory once, however many names it is registered
    // under.
    virtual ~elSceneManager();

    // Unregisters `typeName` first (deleting the factory it held), then stores
    // `factory` under it. The manager owns the factory from then on.
    void registerFactory(const char* typeName, elSceneEntityFactory* factory);
    // Deletes the factory held under `typeName` (whatever isOwnedByManager
    // answers) and leaves a null entry. Every other name holding the same
    // factory is emptied too, so no name keeps the deleted pointer.
    void unregisterFactory(const char* typeName);

    // The factory under `typeName`, or null.
    elSceneEntityFactory* findFactory(const char* typeName) const;

    // Reads a scene file and creates its entities in file order. False, with
    // nothing created, when the file is missing or fails any check of the
    // scene-file reader.
    bool loadScene(const char* path);

    // Hands one entity to the factory of its type name when that factory
    // exists and is enabled; otherwise drops it.
    void createEntity(const char* typeName, const char* name, const elMatrix43& transform,
                      const elScenePropertyList& properties);

    // Why the last loadScene failed ("" after a success).
    const std::string& lastError() const { return m_lastError; }

private:
    // The entry of a type name. A file's entities of one type share the
    // type-name pointer, and files interleave a few types, so the last few
    // lookups are kept by pointer until the map changes or the load ends.
    elSceneEntityFactory* lookup(const char* typeName);
    void forgetLookups();

    struct typeLookup {
        const char* typeName = nullptr;
        elSceneEntityFactory* factory = nullptr;
    };
    static constexpr uint32_t kKeptLookups = 8;

    std::map<std::string, elSceneEntityFactory*, std::less<>> m_factories;
    std::array<typeLookup, kKeptLookups> m_lookups{};
    uint32_t m_nextLookup = 0;
    elScenePropertyList m_properties;
    std::string m_lastError;

    static inline elSceneManager* s_instance = nullptr;
};

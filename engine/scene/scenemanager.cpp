/*
 * Maps exact type names to entity factories, one factory possibly under several names, and creates
 * scene entities through them. loadScene reads the file with readSceneFile, finds each entity's
 * factory through a small ring of recent lookups keyed by type-name pointer, fills the one reused
 * property list and calls create. The ring is forgotten whenever the map changes and when a load
 * ends, since it can hold replaced factory pointers and the load's type-name pointers.
 */
#include "engine/scene/scenemanager.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/scenefile.h"

elSceneManager* elSceneManager::instance()
{
    if (!s_instance)
        s_instance = new elSceneManager();
    return s_instance;
}

void elSceneManager::destroyInstance()
{
    elSceneManager* manager = s_instance;
    // The global is cleared before the delete, so peekInstance gives null while the factories are
    // being deleted.
    s_instance = nullptr;
    delete manager;
}

elSceneManager::~elSceneManager()
{
    // Each factory goes at the first name holding it (in name order), and
    // every name holding it is emptied right after. The names of each factory
    // are sorted by factory once, so finding them is no walk of the whole map
    // per factory.
    std::vector<std::pair<elSceneEntityFactory*, elSceneEntityFactory**>> holders;
    holders.reserve(m_factories.size());
    for (auto& entry : m_factories)
        if (entry.second)
            holders.emplace_back(entry.second, &entry.second);
    // std::less<> gives a total order over any pointers, so sort and lower_bound work on unrelated
    // factories.
    const auto byFactory = [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); };
    std::sort(holders.begin(), holders.end(), byFactory);
    for (auto& entry : m_factories) {
        elSceneEntityFactory* doomed = entry.second;
        if (!doomed)
            continue;
        // Example: factory A under "door" and "gate". At "door", A is deleted if isOwnedByManager
        // says so, and both entries are nulled either way, so "gate" skips it.
        if (doomed->isOwnedByManager())
            delete doomed;
        // The null second is never compared, as byFactory orders by factory alone.
        const std::pair<elSceneEntityFactory*, elSceneEntityFactory**> key{doomed, nullptr};
        for (auto it = std::lower_bound(holders.begin(), holders.end(), key, byFactory);
             it != holders.end() && it->first == doomed; ++it)
            *it->second = nullptr;
    }
    if (s_instance == this)
        s_instance = nullptr;
}

void elSceneManager::registerFactory(const char* typeName, elSceneEntityFactory* factory)
{
    unregisterFactory(typeName);
    m_factories[typeName] = factory;
    // Kept lookups could still return the replaced pointer.
    forgetLookups();
}

void elSceneManager::unregisterFactory(const char* typeName)
{
    auto it = m_factories.find(std::string_view(typeName));
    if (it == m_factories.end() || !it->second)
        return;
    elSceneEntityFactory* doomed = it->second;
    forgetLookups();
    // A factory shared by several names must not stay reachable through the
    // others once it is deleted.
    for (auto& entry : m_factories)
        if (entry.second == doomed)
            entry.second = nullptr;
    delete doomed;
}

elSceneEntityFactory* elSceneManager::findFactory(const char* typeName) const
{
    auto it = m_factories.find(std::string_view(typeName));
    return it == m_factories.end() ? nullptr : it->second;
}

bool elSceneManager::loadScene(const char* path)
{
    elSceneFileContents contents;
    if (!readSceneFile(path, contents, &m_lastError))
        return false;
    // Cleared only once the file reads; a file whose entities all find no factory still returns
    // true.
    m_lastError.clear();
    for (size_t i = 0; i < contents.entities.size(); ++i) {
        const elSceneFileEntity& e = contents.entities[i];
        // The properties are handed out only to an entity some factory makes.
        elSceneEntityFactory* factory = lookup(e.typeName);
        if (factory && factory->enabled) {
            // The same list object is refilled for each created entity and released after the
            // load.
            contents.propertiesOf(i, m_properties);
            factory->create(e.typeName, e.name, e.transform, m_properties);
        }
    }
    // Kept type-name pointers must not outlive this load's contents, which end with this call.
    forgetLookups();
    m_properties.release();
    return true;
}

elSceneEntityFactory* elSceneManager::lookup(const char* typeName)
{
    // Pointers, not texts, are compared: an equal name at another address misses and falls through
    // to the map, which gives the same factory.
    for (const typeLookup& kept : m_lookups)
        if (kept.typeName == typeName)
            return kept.factory;
    auto it = m_factories.find(std::string_view(typeName));
    elSceneEntityFactory* factory = it == m_factories.end() ? nullptr : it->second;
    // Null results are kept too; with 8 slots, the ninth new pointer overwrites slot 0.
    m_lookups[m_nextLookup] = typeLookup{typeName, factory};
    m_nextLookup = (m_nextLookup + 1) % kKeptLookups;
    return factory;
}

void elSceneManager::forgetLookups()
{
    m_lookups.fill(typeLookup{});
    m_nextLookup = 0;
}

void elSceneManager::createEntity(const char* typeName, const char* name, const elMatrix43& transform,
                                  const elScenePropertyList& properties)
{
    // No kept lookups here, so this works outside loadScene; an emptied name is dropped like an
    // absent one.
    auto it = m_factories.find(std::string_view(typeName));
    if (it == m_factories.end() || !it->second || !it->second->enabled)
        return;
    it->second->create(typeName, name, transform, properties);
}

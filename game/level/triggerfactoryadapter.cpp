/*
 * Wraps each trigger factory from makeTriggerFactories in a scene-factory object and registers it
 * with the scene manager, so that scene loading creates triggers through the trigger code. The
 * wrapper owns its factory, passes pool sizes on clamped to the int32_t range, and gives the
 * factory a read-only view of the entity's property list for the length of one create call.
 * Registration also fills the entity manager's trigger-removal hook when that hook is empty.
 */
#include "game/level/triggerfactoryadapter.h"

#include <memory>
#include <vector>

#include "engine/scene/scenemanager.h"
#include "game/level/entitymanager.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"

namespace {

// A scene entity's properties as the trigger factories read them.
class scenePropertiesView : public gaTriggerProperties {
public:
    explicit scenePropertiesView(const elScenePropertyList& list) : m_list(list) {}
    int32_t findProperty(const char* key) const override { return m_list.findProperty(key); }
    float getFloat(int32_t index) const override { return m_list.floatAt(index); }
    const char* getText(int32_t index) const override {
        // Only a property of kind 2 yields text; a property of any other kind reads as nullptr.
        return m_list[index].kind == 2 ? m_list.textAt(index) : nullptr;
    }

private:
    // A reference, so the view is valid only while the list it wraps lives; create builds it on
    // the stack for a single call.
    const elScenePropertyList& m_list;
};

// One trigger factory, owned, behind the scene-factory interface.
class triggerSceneFactory : public elSceneEntityFactory {
public:
    explicit triggerSceneFactory(std::unique_ptr<gaTriggerEntityFactory> factory) : m_factory(std::move(factory)) {}
    void reservePool(int32_t, uint32_t count) override {
        // A count of zero asks for nothing; a larger count is clamped before the cast to int32_t,
        // so 0x80000000 becomes 0x7FFFFFFF.
        if (count != 0)
            m_factory->prepare(int32_t(count > 0x7FFFFFFFu ? 0x7FFFFFFFu : count));
    }
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override {
        const scenePropertiesView view(properties);
        return m_factory->create(typeName, name, &transform, &view);
    }

private:
    std::unique_ptr<gaTriggerEntityFactory> m_factory;
};

void removeReplayTriggers()
{
    // Without a trigger manager the hook does nothing.
    if (gaTriggerManager* triggers = gaTriggerManager::instance())
        triggers->removeReplayTriggers();
}

}  // namespace

void gaRegisterTriggerFactories(elSceneManager* scenes)
{
    std::vector<gaTriggerFactoryEntry> entries = makeTriggerFactories();
    for (gaTriggerFactoryEntry& e : entries) {
        // Entries without a type name or a factory are skipped; dynamic_cast of a null findFactory
        // result is also null, so a type name with no factory registered at all is skipped as
        // well.
        if (!e.type || !e.factory)
            continue;
        // An owner that installed its own maker keeps its factory.
        if (!dynamic_cast<gaEntitySkipFactory*>(scenes->findFactory(e.type)))
            continue;
        scenes->registerFactory(e.type, new triggerSceneFactory(std::move(e.factory)));
    }
    // The hooks are read, changed and written back whole, so the other hooks keep their values and
    // a removal hook set earlier is not replaced.
    gaEntityManager::TriggerHooks hooks = gaEntityManager::triggerHooks();
    if (!hooks.deleteRemovableTriggers)
        hooks.deleteRemovableTriggers = &removeReplayTriggers;
    gaEntityManager::setTriggerHooks(hooks);
}

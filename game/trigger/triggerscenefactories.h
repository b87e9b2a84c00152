// Puts the trigger factories in place of the entity manager's stand-ins and
// installs the trigger hooks of the level's scene loading (the replay scene
// empties the replay triggers first) and the triggers the level's own
// factories hand over (drift zones, finish lines, respawn points). Called once before the entity manager
// is created (start-up, or before a level load).
#pragma once

#include "engine/scene/scenepropertylist.h"
#include "game/trigger/triggerproperties.h"

void installTriggerFactories();

// A scene entity's properties as the trigger factories read them: numbers
// as floats (a multi-word value gives its first float), texts as texts.
class gaScenePropertiesView : public gaTriggerProperties {
public:
    explicit gaScenePropertiesView(const elScenePropertyList& list) : m_list(list) {}
    int32_t findProperty(const char* key) const override { return m_list.findProperty(key); }
    float getFloat(int32_t index) const override;
    const char* getText(int32_t index) const override;

private:
    const elScenePropertyList& m_list;
};

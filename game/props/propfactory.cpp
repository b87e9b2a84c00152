/*
 * Turns a scene entity into a prop or a pickup. The entity's Type is looked up as a record name in
 * the manager's prop table. A type holding "token" or "Token" becomes a gaPickup, any other type a
 * plain prop, and the result is registered with the manager. A trigger is requested when the
 * record's type is non-zero. The constructor sets the static instance, and the destructor clears
 * it only while it still points at this factory.
 */
#include "game/props/propfactory.h"

#include <cstring>

#include "game/level/factories/sceneprops.h"
#include "game/props/pickup.h"
#include "game/props/propmanager.h"
#include "game/props/propservices.h"

gaPropFactory::gaPropFactory() { instance = this; }

gaPropFactory::~gaPropFactory() {
    if (instance == this) instance = nullptr;
}

int32_t gaPropFactory::create(const char*, const char* name, const elMatrix43& transform,
                              const elScenePropertyList& properties) {
    // No Type, no manager or no matching record returns 1, and nothing is made.
    const char* type = gaSceneProps::text(properties, "Type");
    if (!type) return 1;
    const bool align = gaSceneProps::has(properties, "AlignToGround")
                           ? gaSceneProps::flagOf(properties, "AlignToGround", true)
                           : true;
    const bool place = gaSceneProps::has(properties, "PlaceOnGround")
                           ? gaSceneProps::flagOf(properties, "PlaceOnGround", true)
                           : true;
    gaPropManager* manager = gaPropManager::instance();
    // findPropConfig also raises the record's useCount on each lookup.
    const gaPropConfig* record = manager ? manager->findPropConfig(type) : nullptr;
    if (!record) return 1;
    gaPropBase* prop = nullptr;
    if (std::strstr(type, "token") || std::strstr(type, "Token"))
        prop = new gaPickup(name, transform, record, place, align);
    else
        prop = new gaPropBase(gaPropBase::kKindProp, name, record, transform, place, align);
    manager->registerProp(prop);
    if (record->type != 0 && gaPropServices::makePropTrigger) gaPropServices::makePropTrigger(name, prop, transform);
    return 0;
}

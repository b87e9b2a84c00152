// The scene-entity factories that turn entities into triggers.
//
// Each factory reads the properties its kind knows, takes a block from its
// class pool, constructs the trigger with the entity's name and transform and
// registers it with the trigger manager. create answers 0 when the entity was
// taken and 1 when it was refused (nothing is made then). prepare sizes an
// untouched class pool from the number of entities of the type, so a load
// makes one chunk per class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerproperties.h"

class gaTriggerEntityFactory {
public:
    virtual ~gaTriggerEntityFactory() = default;
    virtual void prepare(int32_t count) {}
    virtual void preparationDone() {}
    // transform is null for an entity that has none.
    virtual int32_t create(const char* type, const char* name, const elMatrix43* transform,
                           const gaTriggerProperties* properties) = 0;

    uint8_t enabled = 1;
    uint8_t flag = 0;
};

// Sizes an untouched, bound pool to count blocks (count > 0).
void prepareTriggerPool(elPoolId pool, int32_t count);

struct gaTriggerFactoryEntry {
    const char* type;
    std::unique_ptr<gaTriggerEntityFactory> factory;
};

// One factory per trigger entity type of this area, in registration order.
// "FinishLine" is included for levels read without the scene factories'
// own finish-line factory.
std::vector<gaTriggerFactoryEntry> makeTriggerFactories();

// The finish-line entity as every finish-line factory reads it: "Style"
// (required) and "DelayUntilOnGround"; registers the line. 0 taken, 1 refused.
int32_t createFinishLineEntity(const char* name, const elMatrix43* transform, const gaTriggerProperties* properties);

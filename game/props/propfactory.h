// gaPropFactory: turns the scene entities "Destructible", "Prop" and
// "PhysXDestructible" into props and pickups. The entity's "Type" names its
// record in the prop table; "AlignToGround" and "PlaceOnGround" default to true.
#pragma once

#include <cstdint>

#include "engine/scene/sceneentityfactory.h"

class gaPropFactory : public elSceneEntityFactory {
public:
    gaPropFactory();
    ~gaPropFactory() override;
    // 0 when a prop was made, 1 when none was.
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;

    static inline gaPropFactory* instance = nullptr;
};

// Puts the prop factory in place of the entity manager's stand-in and connects
// props, pickups and explosions to the rest of the game.
void gaInstallPropWiring();

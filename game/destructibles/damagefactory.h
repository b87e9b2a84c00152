// gaDamageFactory: turns "DamageCar" scene entities into destructible objects
// ("ResourcePath" the model, "PlaceOnGround" non-zero to drop it onto the ground).
#pragma once

#include "engine/scene/sceneentityfactory.h"

class gaDamageFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// Puts the factory in place of the entity manager's stand-in and connects the
// objects to the game (generators, race clock, first vehicle, scoring, explosions).
void gaInstallDestructiblesWiring();

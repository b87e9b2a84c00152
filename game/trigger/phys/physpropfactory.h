// The "PhysGeneric" factory and the physics-prop wiring: the level's wall
// pieces hand their pieces over, and the wall of death finds them by place.
#pragma once

#include <vector>

struct gaTriggerFactoryEntry;

void addPhysPropFactory(std::vector<gaTriggerFactoryEntry>& out);

// Installs the level factories' wall-piece hand-over and the wall of death's
// piece lookup, both through the physics-prop manager.
void installPhysPropWiring();

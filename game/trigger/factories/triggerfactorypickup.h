// The "Pickup" factory: boost pads, the aligner and invisible boosts and the
// universal pickup as triggers; collectable tokens as props, named per level
// and checked against the save game.
#pragma once

#include <vector>

struct gaTriggerFactoryEntry;

void addPickupFactory(std::vector<gaTriggerFactoryEntry>& out);

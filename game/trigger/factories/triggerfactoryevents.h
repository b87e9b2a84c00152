// Factories of the trigger kinds that script a level's events: the exit
// plate, the laser tripwire and the universal trigger.
#pragma once

#include <vector>

struct gaTriggerFactoryEntry;

void addEventKindFactories(std::vector<gaTriggerFactoryEntry>& out);

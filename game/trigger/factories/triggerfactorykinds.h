// Factories of the race-deciding gate kinds: elimination and speed-check
// gates, the slalom course and its stand-alone gates, and the roaming drone.
#pragma once

#include <vector>

struct gaTriggerFactoryEntry;

void addKindFactories(std::vector<gaTriggerFactoryEntry>& out);

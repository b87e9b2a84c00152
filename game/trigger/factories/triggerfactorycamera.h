// Factories of the five camera-trigger type names. They share one class pool,
// made once with the sum of the five names' entity counts.
#pragma once

#include <vector>

struct gaTriggerFactoryEntry;

void addCameraTriggerFactories(std::vector<gaTriggerFactoryEntry>& out);

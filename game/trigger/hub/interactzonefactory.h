// The "InteractZone" factory: hub zones, driver bays and driver-select spots.
#pragma once

#include <vector>

struct gaTriggerFactoryEntry;

void addInteractZoneFactory(std::vector<gaTriggerFactoryEntry>& out);

/*
 * Adds no factory entries; the list passed in stays unchanged.
 */
#include "game/trigger/triggerfactorykinds.h"

#include "game/trigger/triggerfactories.h"

void addKindFactories(std::vector<gaTriggerFactoryEntry>& out) {}

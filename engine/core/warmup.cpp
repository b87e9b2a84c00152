/*
 * Stores the two graphics-side warm-up steps in file-level pointers; warmUpPools warms the pools
 * of the engine warm-up group in table order, then calls each installed step.
 */
#include "engine/core/warmup.h"

#include "engine/core/memory/pooltable.h"

namespace {

elWarmUpStep g_reserveRegistries = nullptr;
elWarmUpStep g_createDecalRegistry = nullptr;

}  // namespace

// Each call replaces both steps.
void setWarmUpSteps(elWarmUpStep reserveRegistries, elWarmUpStep createDecalRegistry)
{
    g_reserveRegistries = reserveRegistries;
    g_createDecalRegistry = createDecalRegistry;
}

void warmUpPools()
{
    for (size_t i = 0; i < elPoolTable::kCount; ++i) {
        const elPoolId id = static_cast<elPoolId>(i);
        if (elPoolTable::entry(id).group == elPoolGroup::engineWarmUp)
            elPoolTable::warm(id);
    }
    if (g_reserveRegistries)
        g_reserveRegistries();
    if (g_createDecalRegistry)
        g_createDecalRegistry();
}

/*
 * Holds one global sources pointer; get falls back to a default-valued instance whenever none is
 * installed.
 */
#include "game/hud/hudsources.h"

namespace {
const gaHUDSources g_empty;
const gaHUDSources* g_installed = nullptr;
}  // namespace

const gaHUDSources& gaHUDSources::get() { return g_installed ? *g_installed : g_empty; }

void gaHUDSources::install(const gaHUDSources* sources) { g_installed = sources; }

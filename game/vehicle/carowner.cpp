/*
 * Keeps the installed car host; get falls back to a quiet default host while none is installed.
 */
#include "game/vehicle/carowner.h"

namespace {
gaCarHost g_quietHost;
gaCarHost* g_host = nullptr;
}  // namespace

gaCarHost& gaCarHost::get() { return g_host ? *g_host : g_quietHost; }

void gaCarHost::install(gaCarHost* host) { g_host = host; }

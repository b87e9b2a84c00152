/*
 * Keeps the installed link in a file-scope pointer that starts at, and falls back to, a
 * stand-alone default.
 */
#include "game/audio/levelsoundlink.h"

namespace {
gaLevelSoundLink g_soundStandAlone;
gaLevelSoundLink* g_soundLink = &g_soundStandAlone;
}  // namespace

gaLevelSoundLink& gaLevelSoundLinkGet() { return *g_soundLink; }

void gaSetLevelSoundLink(gaLevelSoundLink* link) { g_soundLink = link ? link : &g_soundStandAlone; }

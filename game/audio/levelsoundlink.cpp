#include "game/audio/levelsoundlink.h"

namespace {
gaLevelSoundLink g_standAlone;
gaLevelSoundLink* g_link = &g_standAlone;
}  // namespace

gaLevelSoundLink& gaLevelSoundLinkGet() { return *g_link; }

void gaSetLevelSoundLink(gaLevelSoundLink* link) { g_link = link ? link : &g_standAlone; }

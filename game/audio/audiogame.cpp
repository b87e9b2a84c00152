/*
 * Resolves the audio link: the installed object when one is set, otherwise a stand-alone instance
 * built on first use.
 */
#include "game/audio/audiogame.h"

namespace {
gaAudioGame* g_link = nullptr;
}  // namespace

gaAudioGame& gaAudioGameLink() {
    static gaAudioGame standalone;
    return g_link ? *g_link : standalone;
}

void gaSetAudioGameLink(gaAudioGame* link) { g_link = link; }

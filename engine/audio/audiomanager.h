// The engine's audio interface. Sounds, music and groups arrive with the audio engine;
// the start-up and the frame loop need only the instance.
#pragma once
#include "engine/core/singleton.h"

class elAudioManager {
public:
    virtual ~elAudioManager() = default;
    static elAudioManager* instance() { return elSingleton<elAudioManager>::instance(); }
};

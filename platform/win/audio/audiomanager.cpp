#include "platform/win/audio/audiomanager.h"

wsAudioManager* wsAudioManager::create() {
    if (!s_self) new wsAudioManager();
    return s_self;
}

wsAudioManager::wsAudioManager() : elSingleton<elAudioManager>(this) { s_self = this; }

wsAudioManager::~wsAudioManager() {
    if (s_self == this) s_self = nullptr;
}

bool wsAudioManager::init() {
    started = true;
    return true;
}

void wsAudioManager::update(int32_t, float) { ++updates; }

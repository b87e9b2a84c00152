// Subtitle lines for videos and voice events; they arrive with the audio subsystem.
#pragma once

#include "game/flow/singleton.h"

class gaSubtitle : public gaSingleton<gaSubtitle> {
public:
    static constexpr const char* kSingletonName = "gaSubtitle";
};

// Screen layouts by name; they arrive with the UI framework.
#pragma once

#include "game/flow/singleton.h"

class gaLayoutManager : public gaSingleton<gaLayoutManager> {
public:
    static constexpr const char* kSingletonName = "gaLayoutManager";
};

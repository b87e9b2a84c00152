// Sprite definitions of the front-end and HUD sheets; they arrive with the UI framework.
#pragma once

#include "game/flow/singleton.h"

class gaUISpriteTable : public gaSingleton<gaUISpriteTable> {
public:
    static constexpr const char* kSingletonName = "gaUISpriteTable";
};

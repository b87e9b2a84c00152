// The in-game loader: a level with all its per-level managers. Until levels are built
// it only moves through its stages.
#pragma once

#include "game/flow/loader.h"

class gaLoaderBE : public gaLoader {
public:
    gaLoaderBE() : gaLoader(kInGame) {}
};

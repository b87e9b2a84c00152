// The front-end loader: menus and their scene. Until the front end is built it only
// moves through its stages.
#pragma once

#include "game/flow/loader.h"

class gaLoaderFE : public gaLoader {
public:
    gaLoaderFE() : gaLoader(kFrontEnd) {}
};

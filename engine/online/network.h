// The engine's interface to the online service.
#pragma once
#include "engine/core/singleton.h"

class elNetwork {
public:
    virtual ~elNetwork() = default;
    static elNetwork* instance() { return elSingleton<elNetwork>::instance(); }
};

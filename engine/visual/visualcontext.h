// The base of the rendering contexts the graphics device makes for visuals.
#pragma once

#include "engine/core/memory/ssp.h"

class elVisualContext : public virtual elSSPBase {
public:
    ~elVisualContext() override = default;
};

// A music object: counted like sounds; its operations arrive with streamed music.
#pragma once
#include "engine/core/ssp.h"

class elMusic : public virtual elSSPBase {
public:
    ~elMusic() override = default;
};

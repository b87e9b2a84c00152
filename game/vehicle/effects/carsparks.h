// The car's spark system as the car sees it. The effects side installs the
// maker; a car built without one throws no sparks and only counts them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math/vec.h"

class gaCarSparks {
public:
    virtual ~gaCarSparks() = default;
    // `count` sparks relative to the car position.
    virtual void emit(int32_t count, const elVec3& localPosition, const elVec3& direction, float speedScale,
                      bool precise) = 0;
    virtual void update(const elVec3& carPosition, float dt) = 0;
    virtual void clear() = 0;
    virtual int32_t live() const = 0;

    static inline std::unique_ptr<gaCarSparks> (*make)() = nullptr;
};

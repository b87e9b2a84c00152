// gaDamagePart: one breakable part of a destructible object's model: a glass pane
// that shatters in place (mode 0) or a loose piece that breaks off as a body (mode 2).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/physics/gaphys.h"

class gaDamagePart {
public:
    static constexpr int32_t kGlass = 0;
    static constexpr int32_t kLoose = 2;

    gaDamagePart() = default;
    ~gaDamagePart();
    gaDamagePart(const gaDamagePart&) = delete;
    gaDamagePart& operator=(const gaDamagePart&) = delete;

    bool bodyInWorld() const;
    void leaveWorld();

    elMatrix43 worldMatrix;
    elVec3 position;
    std::unique_ptr<gaPhys> body;
    elMatrix43 bindMatrix;
    elMatrix43 inverseBind;
    elVec3 centreOffset;
    float mass = 100.0f;
    float density = 40.0f;
    float friction = 3.0f;
    float touchTime = 0.0f;
    float breakThreshold = 0.0f;
    float damageRate = 1.0f;
    float damage = 0.0f;
    float fade = 1.0f;
    float fadeDelay = 5.0f;
    float alpha = 1.0f;
    int32_t intactNode = -1;
    int32_t damagedNode = -1;
    int32_t mode = kLoose;
    uint8_t broken = 0;
    uint8_t shatters = 0;
    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
};

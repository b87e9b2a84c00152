#pragma once
// Animated colliding objects: level objects that move along an animation and
// must push cars. gaAnimCollidingObj is a game body that wraps an animated
// visual and moves it with the body; gaAnimPhys is an always-active kinematic
// sphere placed around that visual.

#include "engine/core/ssp.h"
#include "engine/physics/gaphys.h"

// What an animated colliding object needs of the visual it wraps: the world
// transform, and the size of its model (maximum minus minimum of the model's
// bounds, waiting for the model to load). The 3D visual provides it.
class gaAnimVisual : public virtual elSSPBase {
public:
    ~gaAnimVisual() override = default;
    virtual const elMatrix43& worldTransform() const = 0;
    virtual void setWorldTransform(const elMatrix43& m) = 0;
    // False when the model's bounds are not available.
    virtual bool modelSize(elVec3& size) = 0;
};

class gaDamageObj;

class gaAnimCollidingObj : public gaPhys {
public:
    explicit gaAnimCollidingObj(gaAnimVisual* visual);
    ~gaAnimCollidingObj() override;
    // Keeps the transform and moves the visual with it.
    void storeTransform(const elMatrix43& m) override;
    gaAnimVisual* visual() const { return m_visual.get(); }

    // The destructible this body is a collision part of; null for every other body.
    // Vehicles report their hits on the body to it.
    gaDamageObj* owner = nullptr;

protected:
    elSSP<gaAnimVisual> m_visual;
};

class gaAnimPhys : public gaAnimCollidingObj {
public:
    explicit gaAnimPhys(gaAnimVisual* visual) : gaAnimCollidingObj(visual) {}
    ~gaAnimPhys() override;
    // Builds the kinematic sphere around the visual and adds it to the world
    // with group 2 and mask 253 (every group but its own).
    void createBody();
    float radius() const { return m_radius; }

private:
    uint32_t m_word = 0;
    float m_radius = 0;
};

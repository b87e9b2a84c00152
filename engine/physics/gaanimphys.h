#pragma once
// Animated colliding objects: level objects that move along an animation and
// must push cars. gaAnimCollidingObj is a game body that holds a counted
// reference to an animated 3D visual and moves it with the body; gaAnimPhys is
// an always-active kinematic sphere placed around that visual, sized from the
// graphics device's model bounds and the visual's transform.

#include "engine/core/memory/ssp.h"
#include "engine/physics/gaphys.h"
#include "engine/visual/visual3d.h"

class gaDamageObj;

class gaAnimCollidingObj : public gaPhys {
public:
    explicit gaAnimCollidingObj(elVisual3d* visual);
    ~gaAnimCollidingObj() override;
    // Keeps the transform and moves the visual with it.
    void storeTransform(const elMatrix43& m) override;
    elVisual3d* visual() const { return m_visual.get(); }

    // The destructible this body is a collision part of; null for every other body.
    // Vehicles report their hits on the body to it.
    gaDamageObj* owner = nullptr;

protected:
    elSSP<elVisual3d> m_visual;
};

class gaAnimPhys : public gaAnimCollidingObj {
public:
    explicit gaAnimPhys(elVisual3d* visual) : gaAnimCollidingObj(visual) {}
    ~gaAnimPhys() override;
    // Builds the kinematic sphere around the visual and adds it to the world
    // with group 2 and mask 253 (every group but its own). The model's size is
    // asked from the graphics device, waiting for the model to load; without
    // bounds (no device, model missing) the sphere has radius 0.
    void createBody();
    float radius() const { return m_radius; }

private:
    uint32_t m_word = 0;
    float m_radius = 0;
};

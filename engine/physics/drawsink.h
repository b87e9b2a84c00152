#pragma once
// Where the physics and collision debug drawing goes: the engine's debug
// primitive drawer in the game, a recorder in tests. Nothing is drawn while
// no sink is set.

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"

class elPhysDrawSink {
public:
    virtual ~elPhysDrawSink() = default;
    virtual void setColour(const elColour& c) = 0;
    // In the current colour.
    virtual void line(const elVec3& a, const elVec3& b) = 0;
    virtual void sphere(const elVec3& centre, float radius) = 0;
    // Filled, one colour per corner.
    virtual void triangle(const elVec3& a, const elVec3& b, const elVec3& c, const elColour& ca, const elColour& cb,
                          const elColour& cc) = 0;
    // The text is drawn literally at a 3D position.
    virtual void text3d(const elVec3& position, const char* text) = 0;

    static void set(elPhysDrawSink* sink);
    static elPhysDrawSink* get();
};

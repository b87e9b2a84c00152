// Physics and collision debug drawing goes to the engine's debug primitive
// drawer: the start-up points the physics draw sink at this adapter.
#pragma once

#include "engine/physics/drawsink.h"

class wsPhysDrawAdapter : public elPhysDrawSink {
public:
    void setColour(const elColour& c) override;
    void line(const elVec3& a, const elVec3& b) override;
    void sphere(const elVec3& centre, float radius) override;
    void triangle(const elVec3& a, const elVec3& b, const elVec3& c, const elColour& ca, const elColour& cb,
                  const elColour& cc) override;
    // Shown in the first view, as given (never read as a format).
    void text3d(const elVec3& position, const char* text) override;

    // The adapter the start-up installs.
    static wsPhysDrawAdapter& instance();
};

// The debug primitive drawer: lines, boxes, spheres and triangles recorded into the
// current frame's debug buffer; nothing is drawn while it is switched off.
#pragma once

class elMatrix43;
struct elVec3;

class elDrawPrim {
public:
    virtual ~elDrawPrim() = default;
    static elDrawPrim* instance() { return s_instance; }
    static void setInstance(elDrawPrim* drawer) { s_instance = drawer; }
    bool enabled = false;

    // The colour of what follows.
    virtual void setColour(float r, float g, float b, float a) {}
    virtual void drawSphere(const elVec3& centre, float radius) {}
    // A box: the unit cube -0.5..0.5 through a 4x3 matrix with scaled axes.
    virtual void addBox(const elMatrix43& box) {}
    virtual void drawTriangle(const elVec3& a, const elVec3& b, const elVec3& c) {}
    // An ellipse (or its half on the side of the first axis) round a centre.
    virtual void drawEllipse(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) {}
    virtual void drawHalfEllipse(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) {}

private:
    static inline elDrawPrim* s_instance = nullptr;
};

// The debug primitive drawer: lines, axes, boxes, circles, spheres, triangles
// and squares in world space, and lines, rectangles, triangles and filled
// ellipses in screen pixels, all in a current colour, recorded into the
// frame being built and drawn by the render side. Nothing lasts beyond its
// frame.
#pragma once

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class elDrawPrim {
public:
    virtual ~elDrawPrim() = default;

    virtual void setColour(const elColour& colour) = 0;
    virtual elColour getColour() = 0;
    // Nothing is recorded while the colour's alpha is 0.
    virtual void drawLine(const elVec3& a, const elVec3& b) = 0;
    // The three rotation rows from the translation, in red, green and blue.
    virtual void drawAxes(const elMatrix43& transform) = 0;
    // The cube with corners at -0.5 and 0.5, transformed.
    virtual void drawCube(const elMatrix43& transform) = 0;
    // A circle through centre + axisA and centre + axisB; the second byte of
    // `flags` asks for spokes to the centre.
    virtual void drawDisc(const elVec3& centre, const elVec3& axisA, const elVec3& axisB, uint32_t flags) = 0;
    virtual void drawCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) = 0;
    // Three circles, one in each coordinate plane.
    virtual void drawSphere(const elVec3& centre, float radius) = 0;
    virtual void drawTriangleColours(const elVec3& a, const elVec3& b, const elVec3& c, const elColour& ca,
                                     const elColour& cb, const elColour& cc) = 0;
    virtual void drawTriangle(const elVec3& a, const elVec3& b, const elVec3& c) = 0;
    // A square of side `size` facing `normal`, as two triangles.
    virtual void drawSquare(const elVec3& normal, const elVec3& centre, float size) = 0;
    virtual void drawLine2d(const elVec2& a, const elVec2& b) = 0;
    virtual void drawRect2d(const elVec2& cornerA, const elVec2& cornerB) = 0;
    virtual void drawTriangle2dColours(const elVec2& a, const elVec2& b, const elVec2& c, const elColour& ca,
                                       const elColour& cb, const elColour& cc) = 0;
    virtual void drawTriangle2d(const elVec2& a, const elVec2& b, const elVec2& c) = 0;
    virtual void drawEllipse2d(const elVec2& centre, float radiusX, float radiusY) = 0;
    // The screen edges in white and the 90 % and 85 % safe frames in yellow and cyan.
    virtual void drawSafeFrames() = 0;
    // Empties the block (colour white) unless it is hidden.
    virtual void clear() = 0;
    // While hidden, drawing and clear are ignored.
    virtual void setHidden(bool hidden) = 0;
    virtual void setFlag(bool flag) = 0;
    // Unless `skip`: the proxy thread's records join the current frame.
    virtual void mergeProxyBlock(bool skip) {}

    static elDrawPrim* instance() { return s_instance; }
    static void setInstance(elDrawPrim* drawer) { s_instance = drawer; }
    // Debug switch read by level objects that draw every frame only while it is on.
    bool enabled = false;

    // Shorthands the level objects draw with.
    // The colour of what follows.
    void setColour(float r, float g, float b, float a) { setColour(elColour(r, g, b, a)); }
    // A box: the unit cube -0.5..0.5 through a 4x3 matrix with scaled axes.
    void addBox(const elMatrix43& box) { drawCube(box); }
    // An ellipse round a centre through centre + axisA and centre + axisB.
    void drawEllipse(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) {
        drawCircle(centre, axisA, axisB);
    }
    // The half of that ellipse on the side of the first axis, as lines.
    void drawHalfEllipse(const elVec3& centre, const elVec3& axisA, const elVec3& axisB);

private:
    static inline elDrawPrim* s_instance = nullptr;
};

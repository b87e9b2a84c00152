// wsDrawPrim: the debug primitive drawer of this platform. The game thread
// records into one of three frame blocks in turn, the proxy thread into a
// fourth; the render thread turns the block of the frame it draws into one
// fill of the dynamic geometry buffer and a few draw calls.
//
// Each list holds at most a fixed number of records per frame, chosen so a
// full block still fits the dynamic buffer in one lock; further records are
// counted as dropped.
#pragma once

#include <cstdint>

#include "engine/core/memory/vectorfast.h"
#include "engine/visual/drawprim.h"

struct wsDrawPrimLine {
    float colour[4];
    uint32_t packed;  // the colour as the vertices carry it
    float a[3];
    float b[3];
};
struct wsDrawPrimCircle {
    float colour[4];
    float centre[3];
    float axisA[3];
    float axisB[3];
    uint32_t flags;  // second byte: spokes
    bool spoked() const { return (flags & 0xFF00u) != 0; }
};
struct wsDrawPrimBox {
    float colour[4];
    elMatrix43 transform;
};
struct wsDrawPrimTriangle {
    float colours[3][4];
    float points[3][3];
};
struct wsDrawPrimEllipse {
    float colour[4];
    float centre[2];
    float radius[2];
};

struct wsDrawPrimBlock {
    // Records per list and frame.
    static constexpr uint32_t kMaxLines = 32768;
    static constexpr uint32_t kMaxTriangles = 16384;
    static constexpr uint32_t kMaxBoxes = 4096;
    static constexpr uint32_t kMaxCircles = 256;  // per circle list
    static constexpr uint32_t kMaxEllipses = 256;

    float colour[4] = {1, 1, 1, 1};
    vectorfast<wsDrawPrimLine> lines;
    vectorfast<wsDrawPrimLine> lines2d;
    vectorfast<wsDrawPrimCircle> circles;
    vectorfast<wsDrawPrimCircle> circles2;
    vectorfast<wsDrawPrimBox> boxes;
    vectorfast<wsDrawPrimTriangle> triangles;
    vectorfast<wsDrawPrimTriangle> triangles2d;
    vectorfast<wsDrawPrimEllipse> ellipses;
    uint8_t flag = 0;
    uint8_t hidden = 0;
    uint32_t dropped = 0;  // records refused this frame for want of room

    void reserveLists();
    void releaseLists();
    void empty();
    // Appends every record of `other` (as far as the caps allow).
    void append(const wsDrawPrimBlock& other);
    bool has3d() const { return !triangles.empty() || !lines.empty() || !boxes.empty() || !circles.empty() || !circles2.empty(); }
    bool has2d() const { return !triangles2d.empty() || !ellipses.empty() || !lines2d.empty(); }
};

// One vertex of the dynamic buffer's format 4.
struct wsDrawPrimVertex {
    float x, y, z, u, v;
    uint32_t colour;  // A << 24 | R << 16 | G << 8 | B
};
static_assert(sizeof(wsDrawPrimVertex) == 24);

class wsDrawPrim : public elDrawPrim {
public:
    static constexpr uint32_t kBlocks = 4;  // three frame blocks and the proxy's
    static constexpr uint32_t kCircleVertices = 64;
    static constexpr uint32_t kEllipseVertices = 66;

    // Makes the drawer once and stores it as the engine's drawer and as this side's.
    static wsDrawPrim* create();
    static wsDrawPrim* instance() { return s_self; }
    wsDrawPrim();
    ~wsDrawPrim() override;

    using elDrawPrim::setColour;
    void setColour(const elColour& colour) override;
    elColour getColour() override;
    void drawLine(const elVec3& a, const elVec3& b) override;
    void drawAxes(const elMatrix43& transform) override;
    void drawCube(const elMatrix43& transform) override;
    void drawDisc(const elVec3& centre, const elVec3& axisA, const elVec3& axisB, uint32_t flags) override;
    void drawCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) override;
    void drawSphere(const elVec3& centre, float radius) override;
    void drawTriangleColours(const elVec3& a, const elVec3& b, const elVec3& c, const elColour& ca,
                             const elColour& cb, const elColour& cc) override;
    void drawTriangle(const elVec3& a, const elVec3& b, const elVec3& c) override;
    void drawSquare(const elVec3& normal, const elVec3& centre, float size) override;
    void drawLine2d(const elVec2& a, const elVec2& b) override;
    void drawRect2d(const elVec2& cornerA, const elVec2& cornerB) override;
    void drawTriangle2dColours(const elVec2& a, const elVec2& b, const elVec2& c, const elColour& ca,
                               const elColour& cb, const elColour& cc) override;
    void drawTriangle2d(const elVec2& a, const elVec2& b, const elVec2& c) override;
    void drawEllipse2d(const elVec2& centre, float radiusX, float radiusY) override;
    void drawSafeFrames() override;
    void clear() override;
    void setHidden(bool hidden) override;
    void setFlag(bool flag) override;
    void mergeProxyBlock(bool skip) override;

    void reserveLists();
    void releaseLists();

    // Frame hand-over: the next of the three frame blocks becomes current and empty.
    void advanceFrame();

    // Render thread: draws block `b`'s world primitives (after taking in the
    // carry block) or its screen primitives; the number of draw calls made.
    uint32_t flush3d(uint32_t b);
    uint32_t flush2d(uint32_t b);

    // The geometry of a block's world primitives: counts, then the fill into
    // room of those counts (indices start at `firstVertex`).
    static void count3d(const wsDrawPrimBlock& block, uint32_t& vertices, uint32_t& indices);
    static void fill3d(const wsDrawPrimBlock& block, wsDrawPrimVertex* vertices, uint32_t* indices,
                       uint32_t firstVertex);
    static void count2d(const wsDrawPrimBlock& block, uint32_t& vertices, uint32_t& indices);
    static void fill2d(const wsDrawPrimBlock& block, wsDrawPrimVertex* vertices, uint32_t* indices,
                       uint32_t firstVertex);

    wsDrawPrimBlock blocks[kBlocks];
    wsDrawPrimBlock carry;
    int frameBlock = 0;

private:
    // The calling thread's block: the proxy's own, or the current frame block.
    wsDrawPrimBlock& block();
    static inline wsDrawPrim* s_self = nullptr;
};

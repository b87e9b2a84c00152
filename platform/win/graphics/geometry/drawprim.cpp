/*
 * Collects debug primitives (3D lines, discs, circles, boxes and triangles, plus 2D lines,
 * triangles and ellipses) into per-frame blocks, then turns a block into vertices and indices in
 * the render device's shared geometry buffer. Drawing calls go through block(), which picks one of
 * three rotating frame blocks, or a fourth block when the caller is the thread proxy;
 * mergeProxyBlock folds that fourth block into the current frame block. Each call copies the
 * block's current colour and its points into a capped list, and counts a record that does not fit
 * in dropped. On the render side flush3d and flush2d count the geometry, lock the buffer, fill it
 * in a fixed order and draw in that same order, so counting, filling and drawing must change
 * together.
 */
#include "platform/win/graphics/geometry/drawprim.h"

#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "platform/host/os/thread.h"
#include "platform/win/core/threadproxy.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace {

// Angle steps in radians between successive rim vertices of circles and of ellipses.
constexpr float kCircleStep = 0.0997331f;
constexpr float kEllipseStep = 0.09519978f;
// Index into drawStatistics that every primitive draw counts into, besides entry 0.
constexpr uint32_t kDebugStatistics = 7;
// Vertex format passed to every geometry buffer lock here for wsDrawPrimVertex records.
constexpr int32_t kVertexFormat = 4;

// Channels held to 0..1 (NaN counts as 0) before they are stored.
float channel(float c) { return c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f; }

// Colours pass through channel, so a stored colour has every channel in 0..1. The float[4]
// overload below copies without clamping and is used for colours that were already stored.
void store(float out[4], const elColour& c) {
    out[0] = channel(c.r);
    out[1] = channel(c.g);
    out[2] = channel(c.b);
    out[3] = channel(c.a);
}
void store(float out[4], const float in[4]) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
}
void store(float out[3], const elVec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
// 2D points get z = 0, so the same vertex builder serves both 2D and 3D records.
void store(float out[3], const elVec2& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = 0.0f;
}

uint32_t pack(const float c[4]) { return elColour(c[0], c[1], c[2], c[3]).packArgb(); }

// Texture coordinates are zero; only the position and the packed colour are used.
wsDrawPrimVertex vertex(float x, float y, float z, uint32_t colour) { return wsDrawPrimVertex{x, y, z, 0, 0, colour}; }
wsDrawPrimVertex vertex(const float p[3], uint32_t colour) { return vertex(p[0], p[1], p[2], colour); }

// True while the list has space. A full list counts one drop on the block, and the caller then
// discards its record.
template <class T>
bool room(const vectorfast<T>& list, uint32_t cap, wsDrawPrimBlock& block) {
    if (list.size() < cap) return true;
    ++block.dropped;
    return false;
}

// Does not stop at the cap: each record past it is counted in dropped, so dropped gains exactly
// the number of records lost.
template <class T>
void appendList(vectorfast<T>& to, const vectorfast<T>& from, uint32_t cap, uint32_t& dropped) {
    for (const T& record : from) {
        if (to.size() >= cap) {
            ++dropped;
            continue;
        }
        to.push_back(record);
    }
}

// Writes one circle as line-list geometry. Rim points sit at centre + cos * axisA + sin * axisB,
// and a spoked circle gets a leading centre vertex. next is the buffer index of the next vertex,
// and next, v and i all advance past what was written.
void fillCircle(const wsDrawPrimCircle& c, wsDrawPrimVertex*& v, uint32_t*& i, uint32_t& next) {
    const uint32_t colour = pack(c.colour);
    uint32_t centre = 0;
    if (c.spoked()) {
        centre = next++;
        *v++ = vertex(c.centre, colour);
    }
    const uint32_t rim = next;
    for (uint32_t k = 0; k < wsDrawPrim::kCircleVertices; ++k) {
        const float angle = float(k) * kCircleStep;
        const float cs = std::cos(angle), sn = std::sin(angle);
        *v++ = vertex(c.centre[0] + cs * c.axisA[0] + sn * c.axisB[0], c.centre[1] + cs * c.axisA[1] + sn * c.axisB[1],
                      c.centre[2] + cs * c.axisA[2] + sn * c.axisB[2], colour);
    }
    next += wsDrawPrim::kCircleVertices;
    *i++ = rim;
    // The index pairs (rim, rim+1), (rim+1, rim+2) ... (last, rim) close the ring, which takes 2 *
    // kCircleVertices indices. Spokes add a pair (rim+k, centre) for each k from 1, which is 2 *
    // (kCircleVertices - 1) more. count3d must reserve these same numbers.
    for (uint32_t k = 1; k < wsDrawPrim::kCircleVertices; ++k) {
        *i++ = rim + k;
        if (c.spoked()) {
            *i++ = rim + k;
            *i++ = centre;
        }
        *i++ = rim + k;
    }
    *i++ = rim;
}

}  // namespace

// --- blocks ---

void wsDrawPrimBlock::reserveLists() {
    // Only four lists get capacity up front; the others grow on first use.
    lines.reserve(32);
    lines2d.reserve(64);
    circles.reserve(32);
    circles2.reserve(32);
}

void wsDrawPrimBlock::releaseLists() {
    // Assigns fresh lists here. empty() only calls clear on each list.
    lines = vectorfast<wsDrawPrimLine>();
    lines2d = vectorfast<wsDrawPrimLine>();
    circles = vectorfast<wsDrawPrimCircle>();
    circles2 = vectorfast<wsDrawPrimCircle>();
    boxes = vectorfast<wsDrawPrimBox>();
    triangles = vectorfast<wsDrawPrimTriangle>();
    triangles2d = vectorfast<wsDrawPrimTriangle>();
    ellipses = vectorfast<wsDrawPrimEllipse>();
}

void wsDrawPrimBlock::empty() {
    // Resets the colour to opaque white and clears flag and the drop count; hidden keeps its
    // setting.
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    lines.clear();
    lines2d.clear();
    circles.clear();
    circles2.clear();
    boxes.clear();
    triangles.clear();
    triangles2d.clear();
    ellipses.clear();
    flag = 0;
    dropped = 0;
}

void wsDrawPrimBlock::append(const wsDrawPrimBlock& other) {
    // Merges each list of other under this block's caps. Overflow is added to this block's dropped
    // count, not to other's.
    appendList(lines, other.lines, kMaxLines, dropped);
    appendList(lines2d, other.lines2d, kMaxLines, dropped);
    appendList(circles, other.circles, kMaxCircles, dropped);
    appendList(circles2, other.circles2, kMaxCircles, dropped);
    appendList(boxes, other.boxes, kMaxBoxes, dropped);
    appendList(triangles, other.triangles, kMaxTriangles, dropped);
    appendList(triangles2d, other.triangles2d, kMaxTriangles, dropped);
    appendList(ellipses, other.ellipses, kMaxEllipses, dropped);
}

// --- the drawer ---

wsDrawPrim* wsDrawPrim::create() {
    // There is one instance, which is also registered as elDrawPrim's instance; later calls return
    // the same object.
    if (!s_self) {
        s_self = new wsDrawPrim();
        elDrawPrim::setInstance(s_self);
    }
    return s_self;
}

wsDrawPrim::wsDrawPrim() { reserveLists(); }

wsDrawPrim::~wsDrawPrim() {
    // Clears both registrations only when they still point at this object.
    if (s_self == this) s_self = nullptr;
    if (elDrawPrim::instance() == this) elDrawPrim::setInstance(nullptr);
}

void wsDrawPrim::reserveLists() {
    for (wsDrawPrimBlock& b : blocks) b.reserveLists();
}

void wsDrawPrim::releaseLists() {
    for (wsDrawPrimBlock& b : blocks) b.releaseLists();
}

wsDrawPrimBlock& wsDrawPrim::block() {
    // A thread registered as the proxy (nonzero id) writes to block 3 of its own, so it never
    // shares a frame block with another thread. Every other caller writes to the frame block
    // chosen by frameBlock.
    const uint32_t proxy = wsThreadProxy::threadIdValue.load();
    if (proxy != 0 && host::currentThreadId() == proxy) return blocks[3];
    return blocks[frameBlock % 3];
}

// frameBlock cycles 0, 1, 2, 0, and the newly current block is then emptied unless it is hidden.
// Because clear goes through block(), a call from the proxy thread empties block 3 instead.
void wsDrawPrim::advanceFrame() {
    frameBlock = (frameBlock + 1) % 3;
    clear();
}

// Each block keeps its own colour, so a colour set from the proxy thread does not affect the frame
// blocks.
void wsDrawPrim::setColour(const elColour& colour) { store(block().colour, colour); }

elColour wsDrawPrim::getColour() {
    const float* c = block().colour;
    return elColour(c[0], c[1], c[2], c[3]);
}

void wsDrawPrim::drawLine(const elVec3& a, const elVec3& b) {
    wsDrawPrimBlock& k = block();
    // A fully transparent line is dropped before room is checked, so it is not counted as dropped.
    // The packed colour is computed once here for fill3d.
    if (k.hidden || k.colour[3] == 0.0f || !room(k.lines, wsDrawPrimBlock::kMaxLines, k)) return;
    wsDrawPrimLine line;
    store(line.colour, k.colour);
    line.packed = pack(k.colour);
    store(line.a, a);
    store(line.b, b);
    k.lines.push_back(line);
}

void wsDrawPrim::drawAxes(const elMatrix43& t) {
    wsDrawPrimBlock& k = block();
    if (k.hidden) return;
    // Draws red, green and blue lines from the origin in row 3 along rows 0, 1 and 2, then puts
    // back the caller's colour.
    float saved[4];
    store(saved, k.colour);
    static const elColour axes[3] = {elColour(1, 0, 0, 1), elColour(0, 1, 0, 1), elColour(0, 0, 1, 1)};
    for (int i = 0; i < 3; ++i) {
        store(k.colour, axes[i]);
        drawLine(t.row[3], t.row[3] + t.row[i]);
    }
    store(k.colour, saved);
}

void wsDrawPrim::drawCube(const elMatrix43& transform) {
    wsDrawPrimBlock& k = block();
    // Stores only the colour and the transform; fill3d expands them into the corners of a unit
    // cube centred on the origin.
    if (k.hidden || !room(k.boxes, wsDrawPrimBlock::kMaxBoxes, k)) return;
    wsDrawPrimBox box;
    store(box.colour, k.colour);
    box.transform = transform;
    k.boxes.push_back(box);
}

void wsDrawPrim::drawDisc(const elVec3& centre, const elVec3& axisA, const elVec3& axisB, uint32_t flags) {
    wsDrawPrimBlock& k = block();
    // Discs go to circles with the caller's flags; drawCircle uses circles2 with flags 0. Each
    // list has its own kMaxCircles cap.
    if (k.hidden || !room(k.circles, wsDrawPrimBlock::kMaxCircles, k)) return;
    wsDrawPrimCircle c;
    store(c.colour, k.colour);
    store(c.centre, centre);
    store(c.axisA, axisA);
    store(c.axisB, axisB);
    c.flags = flags;
    k.circles.push_back(c);
}

void wsDrawPrim::drawCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) {
    wsDrawPrimBlock& k = block();
    if (k.hidden || !room(k.circles2, wsDrawPrimBlock::kMaxCircles, k)) return;
    wsDrawPrimCircle c;
    store(c.colour, k.colour);
    store(c.centre, centre);
    store(c.axisA, axisA);
    store(c.axisB, axisB);
    c.flags = 0;
    k.circles2.push_back(c);
}

void wsDrawPrim::drawSphere(const elVec3& centre, float radius) {
    // Three discs with flags 0 lie in the xy, yz and zx planes, each with the given radius, and
    // each takes a slot in circles.
    const elVec3 x(radius, 0, 0), y(0, radius, 0), z(0, 0, radius);
    drawDisc(centre, x, y, 0);
    drawDisc(centre, y, z, 0);
    drawDisc(centre, z, x, 0);
}

void wsDrawPrim::drawTriangleColours(const elVec3& a, const elVec3& b, const elVec3& c, const elColour& ca,
                                     const elColour& cb, const elColour& cc) {
    wsDrawPrimBlock& k = block();
    if (k.hidden || !room(k.triangles, wsDrawPrimBlock::kMaxTriangles, k)) return;
    wsDrawPrimTriangle t;
    store(t.colours[0], ca);
    store(t.colours[1], cb);
    store(t.colours[2], cc);
    store(t.points[0], a);
    store(t.points[1], b);
    store(t.points[2], c);
    k.triangles.push_back(t);
}

void wsDrawPrim::drawTriangle(const elVec3& a, const elVec3& b, const elVec3& c) {
    const elColour colour = getColour();
    drawTriangleColours(a, b, c, colour, colour, colour);
}

void wsDrawPrim::drawSquare(const elVec3& n, const elVec3& c, float size) {
    const float h = size * 0.5f;
    // The guide is z when the normal leans towards y and y otherwise, so cross(n, guide) is not
    // zero for axis normals. Example: n = (0,1,0), centre at the origin, size 2 gives h = 1, e =
    // (1,0,0), f = (0,0,1) and corners (-1,0,1), (1,0,1), (-1,0,-1), (1,0,-1). These form two
    // triangles that share the p2-p3 diagonal.
    const elVec3 guide = std::fabs(n.y) >= 0.5f ? elVec3(0, 0, 1) : elVec3(0, 1, 0);
    const elVec3 e = elVec3::cross(n, guide) * h;
    const elVec3 f = guide * h;
    const elVec3 p1 = c - e + f, p2 = c + e + f, p3 = c - e - f, p4 = c + e - f;
    drawTriangle(p1, p2, p3);
    drawTriangle(p4, p3, p2);
}

void wsDrawPrim::drawLine2d(const elVec2& a, const elVec2& b) {
    wsDrawPrimBlock& k = block();
    // Same rules as drawLine: skipped when hidden, when fully transparent or when the list is
    // full.
    if (k.hidden || k.colour[3] == 0.0f || !room(k.lines2d, wsDrawPrimBlock::kMaxLines, k)) return;
    wsDrawPrimLine line;
    store(line.colour, k.colour);
    line.packed = pack(k.colour);
    store(line.a, a);
    store(line.b, b);
    k.lines2d.push_back(line);
}

void wsDrawPrim::drawRect2d(const elVec2& a, const elVec2& b) {
    // a and b are opposite corners; the two triangles share the diagonal from (b.x, a.y) to (a.x,
    // b.y).
    drawTriangle2d(a, elVec2(b.x, a.y), elVec2(a.x, b.y));
    drawTriangle2d(elVec2(a.x, b.y), elVec2(b.x, a.y), b);
}

void wsDrawPrim::drawTriangle2dColours(const elVec2& a, const elVec2& b, const elVec2& c, const elColour& ca,
                                       const elColour& cb, const elColour& cc) {
    wsDrawPrimBlock& k = block();
    if (k.hidden || !room(k.triangles2d, wsDrawPrimBlock::kMaxTriangles, k)) return;
    wsDrawPrimTriangle t;
    store(t.colours[0], ca);
    store(t.colours[1], cb);
    store(t.colours[2], cc);
    store(t.points[0], a);
    store(t.points[1], b);
    store(t.points[2], c);
    k.triangles2d.push_back(t);
}

void wsDrawPrim::drawTriangle2d(const elVec2& a, const elVec2& b, const elVec2& c) {
    const elColour colour = getColour();
    drawTriangle2dColours(a, b, c, colour, colour, colour);
}

void wsDrawPrim::drawEllipse2d(const elVec2& centre, float radiusX, float radiusY) {
    wsDrawPrimBlock& k = block();
    if (k.hidden || !room(k.ellipses, wsDrawPrimBlock::kMaxEllipses, k)) return;
    wsDrawPrimEllipse e;
    store(e.colour, k.colour);
    e.centre[0] = centre.x;
    e.centre[1] = centre.y;
    e.radius[0] = radiusX;
    e.radius[1] = radiusY;
    k.ellipses.push_back(e);
}

void wsDrawPrim::drawSafeFrames() {
    elVec2 size(0, 0);
    // Without a graphics device the size stays 0 by 0. There are three borders: white at the
    // screen edge, yellow inset by 5% per side and cyan by 7.5%. For a width of 1280, yellow sits
    // at x = 64 and cyan at x = 96. The block colour is left cyan afterwards.
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) size = device->getScreenSize(false);
    const float w = size.x, h = size.y;
    auto frame = [this](float l, float t, float r, float b) {
        drawLine2d(elVec2(l, t), elVec2(r, t));
        drawLine2d(elVec2(l, t), elVec2(l, b));
        drawLine2d(elVec2(l, b), elVec2(r, b));
        drawLine2d(elVec2(r, t), elVec2(r, b));
    };
    setColour(elColour(1, 1, 1, 1));
    frame(0, 0, w - 1, h - 1);
    setColour(elColour(1, 1, 0, 1));
    float x = w * 0.1f * 0.5f, y = h * 0.1f * 0.5f;
    frame(x, y, w - 1 - x, h - 1 - y);
    setColour(elColour(0, 1, 1, 1));
    x = w * 0.15f * 0.5f;
    y = h * 0.15f * 0.5f;
    frame(x, y, w - 1 - x, h - 1 - y);
}

void wsDrawPrim::clear() {
    wsDrawPrimBlock& k = block();
    // Clears only the caller's own block; a hidden block keeps its records.
    if (!k.hidden) k.empty();
}

// A hidden block takes no new records and keeps its contents through clear and advanceFrame.
void wsDrawPrim::setHidden(bool hidden) { block().hidden = hidden ? 1 : 0; }
void wsDrawPrim::setFlag(bool flag) { block().flag = flag ? 1 : 0; }

void wsDrawPrim::mergeProxyBlock(bool skip) {
    // With skip, the proxy block keeps its records for a later merge. Otherwise they move into the
    // current frame block under its caps, and block 3 is emptied.
    if (skip) return;
    wsDrawPrimBlock& proxy = blocks[3];
    blocks[frameBlock % 3].append(proxy);
    proxy.empty();
}

// --- geometry ---

void wsDrawPrim::count3d(const wsDrawPrimBlock& b, uint32_t& vertices, uint32_t& indices) {
    // These counts must equal what fill3d writes: 3 per triangle, 2 per line, and 8 vertices with
    // 24 indices (12 edges) per box. Per circle, the fixed 128 and 126 must stay equal to
    // fillCircle's 2 * kCircleVertices and 2 * (kCircleVertices - 1) indices.
    vertices = 3 * b.triangles.size() + 2 * b.lines.size() + 8 * b.boxes.size();
    indices = 3 * b.triangles.size() + 2 * b.lines.size() + 24 * b.boxes.size();
    for (const vectorfast<wsDrawPrimCircle>* list : {&b.circles, &b.circles2})
        for (const wsDrawPrimCircle& c : *list) {
            vertices += kCircleVertices + (c.spoked() ? 1 : 0);
            indices += 128 + (c.spoked() ? 126 : 0);
        }
}

// next starts at the lock's first vertex, so the indices address the whole buffer. The order is
// triangles, lines, boxes, then circles. flush3d draws the first 3 * triangles indices as
// triangles and everything after them as one line list, so every record after the triangles must
// write index pairs.
void wsDrawPrim::fill3d(const wsDrawPrimBlock& b, wsDrawPrimVertex* v, uint32_t* i, uint32_t next) {
    for (const wsDrawPrimTriangle& t : b.triangles)
        for (int c = 0; c < 3; ++c) {
            *v++ = vertex(t.points[c], pack(t.colours[c]));
            *i++ = next++;
        }
    for (const wsDrawPrimLine& l : b.lines) {
        *v++ = vertex(l.a, l.packed);
        *v++ = vertex(l.b, l.packed);
        *i++ = next++;
        *i++ = next++;
    }
    static const uint8_t edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    for (const wsDrawPrimBox& box : b.boxes) {
        const uint32_t colour = pack(box.colour);
        for (int c = 0; c < 8; ++c) {
            // Corners 0 to 3 lie on the z = -0.5 face and 4 to 7 on the z = +0.5 face, going round
            // each face as (-,-), (+,-), (+,+), (-,+). edges lists each face's ring, then the
            // uprights 0-4, 1-5, 2-6 and 3-7.
            const float x = (c == 1 || c == 2 || c == 5 || c == 6) ? 0.5f : -0.5f;
            const float y = (c & 2) ? 0.5f : -0.5f;
            const float z = c < 4 ? -0.5f : 0.5f;
            const elMatrix43& t = box.transform;
            // Rows 0 to 2 act as scaled axes and row 3 as the translation, so the lengths of the
            // rows set the box's size.
            const elVec3 p = t.row[0] * x + t.row[1] * y + t.row[2] * z + t.row[3];
            *v++ = vertex(p.x, p.y, p.z, colour);
        }
        for (uint8_t e : edges) *i++ = next + e;
        next += 8;
    }
    for (const vectorfast<wsDrawPrimCircle>* list : {&b.circles, &b.circles2})
        for (const wsDrawPrimCircle& c : *list) fillCircle(c, v, i, next);
}

void wsDrawPrim::count2d(const wsDrawPrimBlock& b, uint32_t& vertices, uint32_t& indices) {
    // Every 2D vertex gets its own index, so the index count equals the vertex count.
    vertices = 3 * b.triangles2d.size() + kEllipseVertices * b.ellipses.size() + 2 * b.lines2d.size();
    indices = vertices;
}

// The order is triangles, ellipses, then lines; flush2d walks its index offset in this same order.
void wsDrawPrim::fill2d(const wsDrawPrimBlock& b, wsDrawPrimVertex* v, uint32_t* i, uint32_t next) {
    for (const wsDrawPrimTriangle& t : b.triangles2d)
        for (int c = 0; c < 3; ++c) {
            *v++ = vertex(t.points[c], pack(t.colours[c]));
            *i++ = next++;
        }
    // Each ellipse writes kEllipseVertices rim points with no centre. flush2d draws them as a fan
    // from the first rim point, which gives kEllipseVertices - 2 triangles.
    for (const wsDrawPrimEllipse& e : b.ellipses) {
        const uint32_t colour = pack(e.colour);
        for (uint32_t k = 0; k < kEllipseVertices; ++k) {
            const float angle = float(k) * kEllipseStep;
            *v++ = vertex(e.centre[0] + std::cos(angle) * e.radius[0], e.centre[1] + std::sin(angle) * e.radius[1],
                          0.0f, colour);
            *i++ = next++;
        }
    }
    for (const wsDrawPrimLine& l : b.lines2d) {
        *v++ = vertex(l.a, l.packed);
        *v++ = vertex(l.b, l.packed);
        *i++ = next++;
        *i++ = next++;
    }
}

namespace {

void count(wsRenderDevice& rd, uint32_t primitives) {
    // Each draw adds one call and its primitive count (lines are counted here too) to entry 0 and
    // to entry kDebugStatistics.
    rd.drawStatistics[kDebugStatistics].calls += 1;
    rd.drawStatistics[kDebugStatistics].triangles += primitives;
    rd.drawStatistics[0].calls += 1;
    rd.drawStatistics[0].triangles += primitives;
}

void unlock(wsDynamicGeometryBuffer& buffer, const wsGeometryLock& lock) {
    // Unlocks only the parts the lock obtained, so it also serves a lock that failed part way.
    if (lock.vertices) buffer.getVertexBuffer()->unlock();
    if (lock.indices) buffer.getIndexBuffer()->unlock();
}

}  // namespace

uint32_t wsDrawPrim::flush3d(uint32_t b) {
    wsDrawPrimBlock& block = blocks[b % kBlocks];
    // carry's records join this block before any test; if nothing then draws, they stay in the
    // block.
    block.append(carry);
    carry.empty();
    if (!block.has3d()) return 0;
    wsRenderDevice* rd = wsRenderDevice::instance;
    // With no device or no geometry buffer (released while the device is lost), nothing is drawn
    // and 0 is returned.
    if (!rd || !rd->geometryBuffer.exists()) return 0;
    uint32_t vertices = 0, indices = 0;
    count3d(block, vertices, indices);
    wsGeometryLock lock;
    // The lock is sized exactly from count3d; a failed lock draws nothing.
    rd->geometryBuffer.lock(lock, vertices, kVertexFormat, indices);
    if (!lock.locked) {
        unlock(rd->geometryBuffer, lock);
        return 0;
    }
    fill3d(block, static_cast<wsDrawPrimVertex*>(lock.vertices), lock.indices, lock.firstVertex);
    unlock(rd->geometryBuffer, lock);
    rd->setRenderState(hostgpu::RS_CULLMODE, 1);
    uint32_t calls = 0;
    const uint32_t triangles = block.triangles.size();
    if (triangles) {
        rd->geometryBuffer.draw(nullptr, hostgpu::PT_TRIANGLELIST, lock, lock.firstIndex, triangles);
        count(*rd, triangles);
        ++calls;
    }
    // Everything after the triangles is index pairs. Example: 2 triangles, 3 lines and 1 box give
    // 6 + 6 + 24 = 36 indices, and (36 - 6) / 2 = 15 lines, which is the 3 lines plus 12 box
    // edges.
    const uint32_t lines = (indices - 3 * triangles) / 2;
    if (lines) {
        rd->geometryBuffer.draw(nullptr, hostgpu::PT_LINELIST, lock, lock.firstIndex + 3 * triangles, lines);
        count(*rd, lines);
        ++calls;
    }
    // Returns the number of draw calls: 0, 1 or 2.
    return calls;
}

uint32_t wsDrawPrim::flush2d(uint32_t b) {
    const wsDrawPrimBlock& block = blocks[b % kBlocks];
    if (!block.has2d()) return 0;
    wsRenderDevice* rd = wsRenderDevice::instance;
    if (!rd || !rd->geometryBuffer.exists()) return 0;
    uint32_t vertices = 0, indices = 0;
    count2d(block, vertices, indices);
    wsGeometryLock lock;
    rd->geometryBuffer.lock(lock, vertices, kVertexFormat, indices);
    if (!lock.locked) {
        unlock(rd->geometryBuffer, lock);
        return 0;
    }
    fill2d(block, static_cast<wsDrawPrimVertex*>(lock.vertices), lock.indices, lock.firstVertex);
    unlock(rd->geometryBuffer, lock);
    // at is the index offset of the next draw and moves through triangles, ellipses and lines in
    // fill2d's order.
    uint32_t calls = 0, at = lock.firstIndex;
    const uint32_t triangles = block.triangles2d.size();
    if (triangles) {
        rd->geometryBuffer.draw(nullptr, hostgpu::PT_TRIANGLELIST, lock, at, triangles);
        count(*rd, triangles);
        ++calls;
    }
    at += 3 * triangles;
    for (uint32_t e = 0; e < block.ellipses.size(); ++e) {
        // Each ellipse needs its own draw call, because a fan cannot join separate shapes.
        rd->geometryBuffer.draw(nullptr, hostgpu::PT_TRIANGLEFAN, lock, at, kEllipseVertices - 2);
        count(*rd, kEllipseVertices - 2);
        ++calls;
        at += kEllipseVertices;
    }
    const uint32_t lines = block.lines2d.size();
    if (lines) {
        rd->geometryBuffer.draw(nullptr, hostgpu::PT_LINELIST, lock, at, lines);
        count(*rd, lines);
        ++calls;
    }
    // Returns one call for the triangles, one per ellipse and one for the lines, leaving out each
    // group that is empty.
    return calls;
}

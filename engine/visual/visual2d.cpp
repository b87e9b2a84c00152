/*
 * Implements the 2D sprite's setters. Each stores its value and ORs a bit into changeMask; only
 * the texture setters also call markDirty up the parent chain. setFrameGrid derives cell sizes
 * from the grid and any region, and setFrame turns a frame index into UVs from those sizes, so the
 * grid comes first. Child chains are released one link at a time by dismantle.
 */
#include "engine/visual/visual2d.h"

#include "engine/camera/camera.h"

namespace {

bool differs(const elVec2& a, float x, float y) { return a.x != x || a.y != y; }

// Releases a chain one link at a time: the next link is taken over before a
// link goes, so a release never reaches further than one link. Links someone
// else still holds are left whole.
void dismantle(elSSP<elVisual2d::child>& chain) {
    // The chain is taken over and the caller's handle cleared, so the local holds the only use of
    // the head unless another owner exists.
    elSSP<elVisual2d::child> link = chain;
    chain.reset();
    while (link && link->useCount() == 1) {
        elSSP<elVisual2d::child> next = link->next;
        // With next cleared, the link dropped next finds an empty tail, so destructors never
        // recurse down the chain.
        link->next.reset();
        link = next;
    }
}

}  // namespace

// Freeing any link hands its tail to dismantle, so a long glyph chain is never released through
// nested destructors.
elVisual2d::child::~child() { dismantle(next); }

elVisual2d::elVisual2d() {
    kind = kVisualKind2d;
    renderOrder = 16;
}

elVisual2d::elVisual2d(const elTextureResource& set, const elTextureResource& name) : elVisual2d() {
    textureSet = set;
    texture = name;
}

elVisual2d::~elVisual2d() {
    dismantle(children);
    polygon = vectorfast<polygonPoint>();
    spriteGroup.reset();
}

void elVisual2d::setTextureSet(const elTextureResource& token) {
    textureSet = token;
    changeMask |= kChangedTextureSet;
    markDirty();
}

void elVisual2d::setTexture(const elTextureResource& token) {
    texture = token;
    changeMask |= kChangedTexture;
    markDirty();
}

void elVisual2d::setPosition(float x, float y) {
    // These value setters raise only their mask bit; they do not mark the visual or its parents
    // changed.
    if (!differs(position, x, y)) return;
    position = elVec2(x, y);
    changeMask |= kChangedPosition;
}

void elVisual2d::setScale(float x, float y) {
    if (!differs(scale, x, y)) return;
    scale = elVec2(x, y);
    changeMask |= kChangedScale;
}

void elVisual2d::setColour(float r, float g, float b, float a) {
    if (colour.x == r && colour.y == g && colour.z == b && colour.w == a) return;
    colour = elVec4(r, g, b, a);
    changeMask |= kChangedColour;
}

void elVisual2d::setAlpha(float a) {
    if (colour.w == a) return;
    colour.w = a;
    changeMask |= kChangedColour;
}

void elVisual2d::setUvMin(float u, float v) {
    if (!differs(uvMin, u, v)) return;
    uvMin = elVec2(u, v);
    changeMask |= kChangedUvMin;
}

void elVisual2d::setUvMax(float u, float v) {
    if (!differs(uvMax, u, v)) return;
    uvMax = elVec2(u, v);
    changeMask |= kChangedUvMax;
}

void elVisual2d::setChild(child* chain) {
    if (!chain)
        dismantle(children);
    else
        children = chain;
    changeMask |= kChangedChild;
}

void elVisual2d::setFrameGrid(int32_t newRows, int32_t newColumns) {
    // A grid of no columns or rows would divide by zero: it counts as one.
    columns = newColumns < 1 ? 1 : newColumns;
    rows = newRows < 1 ? 1 : newRows;
    float extent = 1.0f;
    if (hasRegion()) {
        // Example: a region of 0.5 to 1 in U and 0 to 1 in V, with 2 columns and 1 row, gives
        // cells 0.25 wide and 1 high.
        frameCellWidth = (regionUpper.x - regionLower.x) / float(columns);
        extent = regionUpper.y - regionLower.y;
    } else {
        frameCellWidth = 1.0f / float(columns);
    }
    frameCellHeight = extent / float(rows);
    cellSize = elVec2(frameCellWidth, frameCellHeight);
    changeMask |= kChangedCellSize | kChangedFrame;
}

void elVisual2d::setFrame(int32_t newFrame, bool force) {
    if (newFrame == frame && !force) return;
    frame = newFrame;
    if (newFrame == -1) {
        uvMin = elVec2(0, 0);
        uvMax = elVec2(1, 1);
    } else {
        const uint32_t cols = uint32_t(columns < 1 ? 1 : columns);
        // Example: with 4 columns and 2 rows and no region (cells 0.25 by 0.5), frame 5 is column
        // 1, row 1, giving uvMin (0.25, 0.5) and uvMax (0.5, 1).
        const uint32_t column = uint32_t(newFrame) % cols, row = uint32_t(newFrame) / cols;
        uvMin = elVec2(float(column) * frameCellWidth, float(row) * frameCellHeight);
        uvMax = elVec2(float(column + 1) * frameCellWidth, float(row + 1) * frameCellHeight);
        if (hasRegion()) {
            uvMin = elVec2(uvMin.x + regionLower.x, uvMin.y + regionLower.y);
            uvMax = elVec2(uvMax.x + regionLower.x, uvMax.y + regionLower.y);
        }
    }
    changeMask |= kChangedFrame;
}

void elVisual2d::setFrameAnim(int32_t first, int32_t last, float seconds) {
    // The frame is set only when it differs; the range and speed are just stored here.
    if (first != frame) setFrame(first);
    firstFrame = first;
    lastFrame = last;
    secondsPerFrame = seconds;
}

void elVisual2d::setFrameRegion(const elVec2& lower, const elVec2& upper) {
    regionLower = lower;
    regionUpper = upper;
    // Rebuilding the grid with the current counts and forcing the frame reapplies the UVs even
    // when the frame number is unchanged.
    setFrameGrid(rows, columns);
    setFrame(frame, true);
}

void elVisual2d::flipUv(bool horizontal, bool vertical) {
    const elVec2 oldMin = uvMin, oldMax = uvMax;
    if (horizontal) {
        uvMin.x = oldMax.x;
        uvMax.x = oldMin.x;
    }
    if (vertical) {
        uvMin.y = oldMax.y;
        uvMax.y = oldMin.y;
    }
    // A bit is raised only for a corner that moved, so flipping an axis whose two coordinates are
    // equal sets nothing.
    if (differs(oldMin, uvMin.x, uvMin.y)) changeMask |= kChangedUvMin;
    if (differs(oldMax, uvMax.x, uvMax.y)) changeMask |= kChangedUvMax;
}

void elVisual2d::setUvTransform(const elVec2& offset, const elVec2& pivot, float a, float b) {
    uvOffset = offset;
    uvPivot = pivot;
    uvRotationScale[0] = a;
    uvRotationScale[1] = b;
    uvTransformActive =
        (a == 1.0f && b == 0.0f && offset.x == 0.0f && offset.y == 0.0f && pivot.x == 0.0f && pivot.y == 0.0f) ? 0 : 1;
}

/*
 * Draws a resizable nine-slice pop-up background from the "messageBG" texture: a centre visual
 * carried by the box itself plus four holder items, each carrying one border strip whose child
 * visual draws one corner. buildBackground creates the pieces, fitEdge places each holder at the
 * middle of its side and scales its strip to the box size, and resize refits them after the size
 * changes. addReflection builds a second, vertically mirrored set at half alpha shifted by an
 * offset, which resize also refits once it exists.
 */
#include "game/ui/popupbox.h"

#include <algorithm>

#include "game/ui/popupframe.h"

namespace {

// One side of the frame: direction points from the box centre to that side, anchor and
// reflectedAnchor go to the holder of the normal and mirrored copy, and both rectangles are
// texture coordinates in 0..1 split at the cuts A and B.
struct Edge {
    elVec2 direction;
    int32_t anchor, reflectedAnchor;
    elVec2 strip0, strip1;    // texture rectangle of the strip
    elVec2 corner0, corner1;  // texture rectangle of its corner
};

constexpr float A = gaUIPopUpBox::kCut0, B = gaUIPopUpBox::kCut1;  // the frame's cuts
// Order is top, right, bottom, left, and the index i used by cornerOffset and fitEdge follows it;
// the top strip takes u from A to B and v from 0 to A, and its corner is the top-left square 0..A.
const Edge kEdges[4] = {
    {{0, -1}, 7, 1, {A, 0}, {B, A}, {0, 0}, {A, A}},
    {{1, 0}, 3, 3, {B, A}, {1, B}, {B, 0}, {1, A}},
    {{0, 1}, 1, 7, {A, B}, {B, 1}, {B, B}, {1, 1}},
    {{-1, 0}, 5, 5, {0, A}, {A, B}, {0, B}, {A, 1}},
};

// Offset of the corner child from its strip's top-left: the top strip puts its corner one border
// width to its left, the right strip one border above, the bottom strip at its far x end, the left
// strip below at size.y; mirrored, the right and left cases swap above and below.
elVec2 cornerOffset(int32_t i, bool reflected, const elVec2& size) {
    const float b = gaUIPopUpBox::kBorder;
    if (!reflected) {
        const elVec2 table[4] = {{-b, 0}, {0, -b}, {size.x, 0}, {0, size.y}};
        return table[i];
    }
    const elVec2 table[4] = {{-b, 0}, {0, size.y}, {size.x, 0}, {0, -b}};
    return table[i];
}

// Replacing y hands makePiece a reversed v range, which draws the strip upside down.
elVec2 flipped(const elVec2& v, float otherY) { return elVec2(v.x, otherY); }

}  // namespace

gaUIPopUpBox::gaUIPopUpBox(float x, float y, float width, float height)
    : elUIItem(-1, kUIItemPlain, x, y, width, height) {
    // The set is loaded before buildBackground creates visuals on it.
    popup::loadTextureSet();
    setAnchor(4);
    // The background is decoration only, so it is made neither focusable nor selectable.
    flags &= uint8_t(~(kFocusable | kSelectable));
    buildBackground();
}

gaUIPopUpBox::~gaUIPopUpBox() {
    for (int32_t i = 0; i < 4; ++i) {
        edgeVisuals[i].reset();
        edgeItems[i].reset();
        reflectionEdgeVisuals[i].reset();
        reflectionEdgeItems[i].reset();
    }
    centrePiece.reset();
    reflectionCentre.reset();
    reflectionCentreItem.reset();
}

// Does nothing until the holder exists; the strip cell and corner are updated only when the visual
// exists too.
void gaUIPopUpBox::fitEdge(int32_t i, bool reflected) {
    elSSP<elUIItem>& item = reflected ? reflectionEdgeItems[i] : edgeItems[i];
    elSSP<elVisual2d>& v = reflected ? reflectionEdgeVisuals[i] : edgeVisuals[i];
    if (!item) return;
    const Edge& e = kEdges[i];
    // Size per unit of the 80-unit design middle; a 160 x 80 box gives sx = 2, sy = 1.
    const float sx = size.x / kMiddleUnits, sy = size.y / kMiddleUnits;
    const float hw = size.x * 0.5f, hh = size.y * 0.5f;
    // Holders sit at the middle of their side; for the mirrored copy y is negated and shifted by
    // reflectionOffset, so with hh = 40 and offset 200 the top holder lands at y = 240.
    const elVec2 at = reflected ? elVec2(e.direction.x * hw, reflectionOffset - e.direction.y * hh)
                                : elVec2(e.direction.x * hw, e.direction.y * hh);
    popup::place(*item, at);
    if (!v) return;
    // Across its side a strip keeps the texture's thickness (factor 1), along its side it
    // stretches: for the 160 x 80 box the top strip's cell is (0.625 * 2, 0.1875) = (1.25,
    // 0.1875).
    const float fx = e.direction.x != 0.0f ? 1.0f : sx;
    const float fy = e.direction.y != 0.0f ? 1.0f : sy;
    popup::setCell(*v, elVec2((e.strip1.x - e.strip0.x) * fx, (e.strip1.y - e.strip0.y) * fy));
    // The corner position depends on size, so it is recomputed here on every refit and flagged as
    // changed.
    if (v->children) {
        const elVec2 o = cornerOffset(i, reflected, size);
        v->children->x = o.x;
        v->children->y = o.y;
        v->changeMask |= elVisual2d::kChangedChild;
    }
}

// Clears earlier pieces first, so repeated calls replace the frame instead of stacking copies; the
// centre visual is erased from this item's visual list by pointer match.
void gaUIPopUpBox::buildBackground() {
    for (int32_t i = 0; i < 4; ++i) {
        if (edgeItems[i]) removeChild(edgeItems[i]);
        edgeVisuals[i].reset();
        edgeItems[i].reset();
    }
    if (centrePiece) {
        visuals.erase(std::remove_if(visuals.begin(), visuals.end(),
                                     [&](const VisualEntry& e) { return e.visual == centrePiece; }),
                      visuals.end());
        centrePiece.reset();
    }
    const float sx = size.x / kMiddleUnits, sy = size.y / kMiddleUnits;
    // The centre cell is the middle texture span B - A = 0.625 times the size factor, matching the
    // strips' length along each side.
    centrePiece = popup::makePiece("messageBG", elVec2(A, A), elVec2(B, B), elVec2(0.625f * sx, 0.625f * sy));
    centrePiece->anchor = 4;
    centrePiece->setAlpha(0.5f);
    popup::carry(*this, centrePiece);
    for (int32_t i = 0; i < 4; ++i) {
        const Edge& e = kEdges[i];
        edgeItems[i] = popup::makeHolder(e.anchor, elVec2(0, 0));
        edgeVisuals[i] = popup::makePiece("messageBG", e.strip0, e.strip1, elVec2(0, 0));
        // The corner child's UV rectangle is the corner's texture square, and its width and height
        // equal that square's extent in texture units.
        elSSP<elVisual2d::child> corner(new elVisual2d::child());
        corner->uv[0] = e.corner0.x;
        corner->uv[1] = e.corner0.y;
        corner->uv[2] = e.corner1.x;
        corner->uv[3] = e.corner1.y;
        corner->width = e.corner1.x - e.corner0.x;
        corner->height = e.corner1.y - e.corner0.y;
        corner->alternativeOrigin = 0;  // its offset counts from the strip's top-left corner
        edgeVisuals[i]->setChild(corner.get());
        // Fitted before the visual is carried and the holder added, so the holder is positioned
        // and the strip sized before they are attached.
        fitEdge(i, false);
        popup::carry(*edgeItems[i], edgeVisuals[i]);
        addChild(edgeItems[i]);
    }
    setDrawOrder(kDefaultDrawOrder);
}

// layout() runs after the new size is stored and before the pieces are refitted against it.
void gaUIPopUpBox::resize(const elVec2& newSize) {
    size = newSize;
    layout();
    const float sx = size.x / kMiddleUnits, sy = size.y / kMiddleUnits;
    if (centrePiece) popup::setCell(*centrePiece, elVec2(0.625f * sx, 0.625f * sy));
    for (int32_t i = 0; i < 4; ++i) fitEdge(i, false);
    // The mirrored set is refitted only once addReflection has built it.
    if (reflectionCentre) {
        popup::setCell(*reflectionCentre, elVec2(0.625f * sx, 0.625f * sy));
        for (int32_t i = 0; i < 4; ++i) fitEdge(i, true);
    }
}

// Rebuilds the mirrored copy from scratch, removing any earlier one; the offset stays in
// reflectionOffset for later resizes.
void gaUIPopUpBox::addReflection(float offset) {
    for (int32_t i = 0; i < 4; ++i) {
        if (reflectionEdgeItems[i]) removeChild(reflectionEdgeItems[i]);
        reflectionEdgeVisuals[i].reset();
        reflectionEdgeItems[i].reset();
    }
    if (reflectionCentreItem) removeChild(reflectionCentreItem);
    reflectionCentreItem.reset();
    reflectionCentre.reset();
    reflectionOffset = offset;
    const float sx = size.x / kMiddleUnits, sy = size.y / kMiddleUnits;
    // uv0.y = B and uv1.y = A reverse the v range, mirroring the centre vertically.
    reflectionCentre = popup::makePiece("messageBG", elVec2(A, B), elVec2(B, A), elVec2(0.625f * sx, 0.625f * sy));
    reflectionCentre->anchor = 4;
    reflectionCentre->setAlpha(0.5f);
    reflectionCentreItem = popup::makeHolder(4, elVec2(0, 0));
    reflectionCentreItem->setAlpha(0.5f);
    // The mirrored centre is carried by its own half-alpha holder at (0, offset) instead of by the
    // box.
    popup::carry(*reflectionCentreItem, reflectionCentre, elVec2(0, reflectionOffset));
    addChild(reflectionCentreItem);
    for (int32_t i = 0; i < 4; ++i) {
        const Edge& e = kEdges[i];
        reflectionEdgeItems[i] = popup::makeHolder(e.reflectedAnchor, elVec2(0, 0));
        reflectionEdgeVisuals[i] =
            popup::makePiece("messageBG", flipped(e.strip0, e.strip1.y), flipped(e.strip1, e.strip0.y), elVec2(0, 0));
        elSSP<elVisual2d::child> corner(new elVisual2d::child());
        // The corner's v bounds are swapped the same way as the strip's.
        corner->uv[0] = e.corner0.x;
        corner->uv[1] = e.corner1.y;
        corner->uv[2] = e.corner1.x;
        corner->uv[3] = e.corner0.y;
        corner->width = e.corner1.x - e.corner0.x;
        corner->height = e.corner1.y - e.corner0.y;
        corner->alternativeOrigin = 0;  // its offset counts from the strip's top-left corner
        reflectionEdgeVisuals[i]->setChild(corner.get());
        fitEdge(i, true);
        popup::carry(*reflectionEdgeItems[i], reflectionEdgeVisuals[i]);
        reflectionEdgeItems[i]->setAlpha(0.5f);
        addChild(reflectionEdgeItems[i]);
    }
    setDrawOrder(kDefaultDrawOrder);
}

void gaUIPopUpBox::setDrawOrder(int32_t value) {
    layer = value;
    if (centrePiece) centrePiece->renderOrder = value;
    for (int32_t i = 0; i < 4; ++i) {
        if (edgeItems[i]) edgeItems[i]->layer = value;
        if (edgeVisuals[i]) edgeVisuals[i]->renderOrder = value;
    }
}

// Each piece goes through colourPiece, which leaves it untouched when its colour already matches.
void gaUIPopUpBox::setColour(const elColour& c) {
    elUIItem::setColour(c);
    popup::colourPiece(centrePiece.get(), c);
    for (int32_t i = 0; i < 4; ++i) {
        popup::colourPiece(edgeVisuals[i].get(), c);
        if (edgeItems[i]) edgeItems[i]->setColour(c);
    }
    // Kept as is: the reflection keeps its own colours.
}

/*
 * Draws a pop-up panel from the shared texture set: a tiled "grid" centre carried by the item
 * itself, four border bars on holders turned by quarter turns, and four end-cap holders near the
 * corners. buildPieces creates them and leaves everything at scale zero; fitPieces places and
 * sizes them from size and scale; update grows or shrinks the scale each step while animState is
 * kOpening or kClosing. setColour gives the grid a half-alpha colour and borders and caps full
 * alpha, and setDriverColour picks one of kTints while the caps take the driver colour's own tint.
 */
#include "game/ui/popupgrid.h"

#include <algorithm>
#include <cmath>

#include "game/ui/layoutmanager.h"
#include "game/ui/popupframe.h"

const elColour gaUIPopUpGrid::kGridColour(0.0f, 0.267f, 0.6f, 1.0f);
const elColour gaUIPopUpGrid::kTints[4] = {
    elColour(0.0f, 0.596f, 0.937f, 1.0f),
    elColour(0.305f, 0.423f, 0.176f, 1.0f),
    elColour(0.564f, 0.392f, 0.09f, 1.0f),
    elColour(0.443f, 0.09f, 0.09f, 1.0f),
};

namespace {

constexpr float kGridPi = 3.14159265f;

// One side per entry, ordered top, right, bottom, left: direction places the border bar, capSign
// picks the corner the cap sits by, and capOffset is added to that corner after scaling by the
// item's scale.
struct Piece {
    elVec2 direction;   // border
    elVec2 capSign;     // cap corner
    int32_t capAnchor;
    const char* capTexture;
    elVec2 capOffset;
    float capRotation;
};

const Piece kPieces[4] = {
    {{0, -1}, {-1, -1}, 8, "endcap1", {-75, -45}, kGridPi},
    {{1, 0}, {1, -1}, 2, "endcap2", {12, -14}, 0.0f},
    {{0, 1}, {1, 1}, 8, "endcap1", {75, 45}, 0.0f},
    {{-1, 0}, {-1, 1}, 2, "endcap2", {-12, 14}, kGridPi},
};

// Moves v towards target by at most step; true on arrival.
bool moveTowards2d(elVec2& v, const elVec2& target, float step) {
    // Example: v (0, 0), target (1, 1), step 0.7: length 1.414 exceeds step, so v becomes (0.495,
    // 0.495) and false is returned; a length of zero or within step snaps to target.
    const elVec2 d = target - v;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= step || length == 0.0f) {
        v = target;
        return true;
    }
    v += d * (step / length);
    return false;
}

elColour withAlpha(const elColour& c, float a) { return elColour(c.r, c.g, c.b, a); }

}  // namespace

gaUIPopUpGrid::gaUIPopUpGrid(float x, float y, float width, float height)
    : elUIItem(-1, kUIItemPlain, x, y, width, height) {
    popup::loadTextureSet();
    setAnchor(4);
    flags &= uint8_t(~(kFocusable | kSelectable));
    buildPieces();
    // setColour also recolours the caps, so the default cap tint has to be applied after it.
    setColour(kGridColour);
    setCapColour(kTints[0], 1.0f);
}

gaUIPopUpGrid::~gaUIPopUpGrid() {
    for (int32_t i = 0; i < 4; ++i) {
        borderVisuals[i].reset();
        borderItems[i].reset();
        capItems[i].reset();
        capVisuals[i].reset();
    }
    gridPiece.reset();
}

// Leaves every piece pointer empty and the grid visual out of this item's list, so buildPieces can
// run again without duplicates.
void gaUIPopUpGrid::releasePieces() {
    for (int32_t i = 0; i < 4; ++i) {
        if (borderItems[i]) removeChild(borderItems[i]);
        if (capItems[i]) removeChild(capItems[i]);
        borderVisuals[i].reset();
        borderItems[i].reset();
        capItems[i].reset();
        capVisuals[i].reset();
    }
    if (gridPiece) {
        visuals.erase(std::remove_if(visuals.begin(), visuals.end(),
                                     [&](const VisualEntry& e) { return e.visual == gridPiece; }),
                      visuals.end());
        gridPiece.reset();
    }
}

void gaUIPopUpGrid::fitPieces() {
    // One UV unit per 128 units of size: a 256 x 128 panel gives sx = 2, sy = 1, so the grid's UV
    // range and cell are (2, 1).
    const float sx = size.x / kTileUnits, sy = size.y / kTileUnits;
    const float hw = size.x * 0.5f, hh = size.y * 0.5f;
    if (gridPiece) {
        popup::setCell(*gridPiece, elVec2(sx, sy));
        gridPiece->setUvMin(0, 0);
        gridPiece->setUvMax(sx, sy);
    }
    // Stops at the first missing border holder.
    for (int32_t i = 0; i < 4 && borderItems[i]; ++i) {
        const Piece& p = kPieces[i];
        popup::place(*borderItems[i], elVec2(p.direction.x * hw, p.direction.y * hh));
        if (borderVisuals[i]) {
            // Horizontal bars (direction.y != 0) take sx as cell width and vertical ones sy; the
            // width runs along the holder's own x, which is turned for the vertical sides.
            popup::setCell(*borderVisuals[i], elVec2(p.direction.y != 0.0f ? sx : sy, 1.0f));
            borderVisuals[i]->setUvMax(sx, 1.0f);
        }
    }
    for (int32_t i = 0; i < 4 && capItems[i]; ++i) {
        const Piece& p = kPieces[i];
        // Cap offsets follow the current scale: with hw = 128 and scale.x = 0.5 the first cap sits
        // at x = -128 - 75 * 0.5 = -165.5.
        popup::place(*capItems[i], elVec2(p.capSign.x * hw + p.capOffset.x * scale.x,
                                          p.capSign.y * hh + p.capOffset.y * scale.y));
    }
}

void gaUIPopUpGrid::buildPieces() {
    releasePieces();
    const float sx = size.x / kTileUnits, sy = size.y / kTileUnits;
    gridPiece = popup::makePiece("grid", elVec2(0, 0), elVec2(sx, sy), elVec2(sx, sy));
    gridPiece->anchor = 4;
    gridPiece->addressU = gridPiece->addressV = 1;
    gridPiece->setAlpha(0.5f);
    gridPiece->backdropFade = -0.5f;
    gridPiece->ninthFlag = 1;
    popup::carry(*this, gridPiece);
    for (int32_t i = 0; i < 4; ++i) {
        borderItems[i] = popup::makeHolder(7, elVec2(0, 0));
        // Holder i is turned by -i quarter turns: 0, -π/2, -π, -3π/2.
        borderItems[i]->setRotation(-0.5f * kGridPi * float(i));
        borderVisuals[i] = popup::makePiece("border", elVec2(0, 0), elVec2(sx, 1), elVec2(sx, 1));
        popup::carry(*borderItems[i], borderVisuals[i]);
        addChild(borderItems[i]);
        capItems[i] = popup::makeHolder(kPieces[i].capAnchor, elVec2(0, 0));
        if (kPieces[i].capRotation != 0.0f) capItems[i]->setRotation(kPieces[i].capRotation);
        capVisuals[i] = popup::makePiece(kPieces[i].capTexture, elVec2(0, 0), elVec2(1, 1), elVec2(1, 1));
        popup::carry(*capItems[i], capVisuals[i]);
        addChild(capItems[i]);
    }
    // Pieces are fitted with the scale the item has at this point; the scale is zeroed afterwards.
    fitPieces();
    setDrawOrder(kDefaultDrawOrder);
    // Self and every child start at scale zero, matching the initial kClosed state, so the panel
    // stays collapsed until an opening move grows it.
    setScale(elVec2(0, 0));
    for (elSSP<elUIItem>& child : children) child->setScaleRecursive(elVec2(0, 0));
}

void gaUIPopUpGrid::resize(const elVec2& newSize) {
    size = newSize;
    layout();
    fitPieces();
}

// Grid, borders and caps get layers value, value + 1 and value + 2, keeping the three kinds of
// piece in consecutive layers.
void gaUIPopUpGrid::setDrawOrder(int32_t value) {
    layer = value;
    if (gridPiece) gridPiece->renderOrder = value;
    for (int32_t i = 0; i < 4; ++i) {
        if (borderItems[i]) borderItems[i]->layer = value + 1;
        if (borderVisuals[i]) borderVisuals[i]->renderOrder = value + 1;
        if (capItems[i]) capItems[i]->layer = value + 2;
        if (capVisuals[i]) capVisuals[i]->renderOrder = value + 2;
    }
}

void gaUIPopUpGrid::setColour(const elColour& c) {
    // The grid takes the colour at alpha 0.5 while borders and caps take it at full alpha.
    const elColour panel = withAlpha(c, 0.5f);
    elUIItem::setColour(panel);
    popup::colourPiece(gridPiece.get(), panel);
    setBorderColour(c, 1.0f);
    setCapColour(c, 1.0f);
}

void gaUIPopUpGrid::setBorderColour(const elColour& c, float alpha) {
    const elColour k = withAlpha(c, alpha);
    for (int32_t i = 0; i < 4; ++i) {
        if (borderItems[i]) borderItems[i]->setColour(k);
        popup::colourPiece(borderVisuals[i].get(), k);
    }
}

void gaUIPopUpGrid::setCapColour(const elColour& c, float alpha) {
    const elColour k = withAlpha(c, alpha);
    for (int32_t i = 0; i < 4; ++i) {
        if (capItems[i]) capItems[i]->setColour(k);
        popup::colourPiece(capVisuals[i].get(), k);
    }
}

void gaUIPopUpGrid::setDriverColour(int32_t driverColour) {
    // Maps a driver colour index to a tint: 0 uses kTints[1], 1 uses kTints[0], 2 and 3 their own
    // index; any other index, including -1, gives white.
    static const int32_t kTintOf[4] = {1, 0, 2, 3};
    const bool known = driverColour >= 0 && driverColour <= 3;
    setColour(known ? kTints[kTintOf[driverColour]] : elColour(1, 1, 1, 1));
    elColour bright;
    // Caps are set after setColour, which would otherwise leave them in the panel tint.
    getDriverColour(driverColour, bright);
    setCapColour(bright, 1.0f);
}

void gaUIPopUpGrid::finishAnimation() {
    // Snaps the scale to the end of a running move: (1, 1) when opening, (0, 0) when closing,
    // otherwise the current scale.
    elVec2 s = scale;
    if (animState == kOpening) s = elVec2(1, 1);
    if (animState == kClosing) s = elVec2(0, 0);
    setScaleRecursive(s);
    animState = kOpen;
}

void gaUIPopUpGrid::update(float dt) {
    elUIItem::update(dt);
    if (animState != kOpening && animState != kClosing) return;
    elVec2 s = scale;
    // Opening shows the grid each step before growing; with dt = 1/60 the step is 0.1167, so the
    // diagonal length 1.414 from (0, 0) takes 13 steps to reach (1, 1).
    if (animState == kOpening) {
        if (gridPiece) {
            gridPiece->shown = 1;
            gridPiece->setVisible(true);
        }
        if (moveTowards2d(s, elVec2(1, 1), kScaleSpeed * dt)) animState = kOpen;
    } else if (moveTowards2d(s, elVec2(0, 0), kScaleSpeed * dt)) {
        animState = kClosed;
        if (gridPiece) {
            gridPiece->shown = 0;
            gridPiece->setVisible(false);
        }
    }
    // Children are given the same scale as the panel.
    setScaleRecursive(s);
}

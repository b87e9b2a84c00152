/*
 * Builds and updates the pieces the pop-up backgrounds are made of: makePiece creates a visual on
 * the shared texture set, carry appends it to a UI item's visual list at an offset, and makeHolder
 * creates a plain item positioned through place. setCell and colourPiece flag the change on the
 * visual so it is picked up.
 */
#include "game/ui/popupframe.h"

#include "engine/graphics/graphicsdevice.h"

namespace popup {

elSSP<elVisual2d> makePiece(const char* texture, const elVec2& uv0, const elVec2& uv1, const elVec2& cell) {
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(kTextureSet), elTextureResource(texture)));
    v->setUvMin(uv0.x, uv0.y);
    v->setUvMax(uv1.x, uv1.y);
    setCell(*v, cell);
    return v;
}

void setCell(elVisual2d& v, const elVec2& cell) {
    v.cellSize = cell;
    v.changeMask |= elVisual2d::kChangedCellSize;
}

void carry(elUIItem& item, const elSSP<elVisual2d>& visual, const elVec2& offset) {
    elUIItem::VisualEntry e;
    e.visual = visual;
    e.offset = offset;
    item.visuals.push_back(e);
}

elSSP<elUIItem> makeHolder(int32_t anchor, const elVec2& position) {
    elSSP<elUIItem> item(new elUIItem(-1, kUIItemPlain, 0, 0, 0, 0));
    item->setAnchor(anchor);
    item->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    place(*item, position);
    return item;
}

void place(elUIItem& item, const elVec2& position) {
    item.position = position;
    item.moveVelocity = elVec2(0, 0);
    item.layout();
}

// Null visuals are ignored, so callers may pass pieces not yet built.
void colourPiece(elVisual2d* v, const elColour& c) {
    if (!v) return;
    if (v->colour.x != c.r || v->colour.y != c.g || v->colour.z != c.b || v->colour.w != c.a)
        v->setColour(c.r, c.g, c.b, c.a);
}

// Does nothing when no graphics device instance exists.
void loadTextureSet() {
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) gd->loadTextureSet(elTextureResource(kTextureSet), false);
}

}  // namespace popup

/*
 * Turns a named element of the sheet layout into a sprite and takes it back out.
 * gaMakeLayoutSprite reads the element's placement and UV rectangle, builds a one-cell visual on
 * that region and adds it to the view; gaDropVisual removes it and clears the pointer.
 */
#include "game/hud/hudlayoutsprite.h"

#include "engine/core/math/matrix43.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/ui/layoutmanager.h"

gaHUDLayoutSprite gaMakeLayoutSprite(const char* element, const char* textureSet, const char* texture,
                                     int32_t anchor, int32_t renderOrder, gaView* view) {
    gaHUDLayoutSprite out;
    gaLayoutManager* layouts = gaLayoutManager::instance();
    // Without a layout manager, or on a missing element, the result keeps a null visual, so
    // callers must check it.
    if (!layouts) return out;
    elMatrix43 matrix;
    elVec3 rotation, step;
    elVec2 uvOffset, uvEnd;
    int32_t origin = 0;
    if (!layouts->getSpriteLayout(element, textureSet, texture, matrix, out.dims, rotation, uvOffset, uvEnd,
                                  out.cellSize, origin, step))
        return out;
    out.position = elVec2(matrix.row[3].x, matrix.row[3].y);
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(textureSet), elTextureResource(texture)));
    v->setPosition(out.position.x, out.position.y);
    v->setFrameRegion(uvOffset, uvEnd);
    // A 1x1 grid with frame 0 shows the whole region as one cell.
    v->setFrameGrid(1, 1);
    v->setFrame(0, true);
    v->anchor = anchor;
    v->renderOrder = renderOrder;
    if (view) view->addVisual(v.get());
    out.visual = v;
    return out;
}

void gaDropVisual(elSSP<elVisual2d>& visual, gaView* view) {
    if (visual && view) view->removeVisual(visual.get());
    // The pointer is cleared even without a view.
    visual = elSSP<elVisual2d>();
}


#include "game/hud/hudlayoutsprite.h"

#include "engine/core/math/matrix43.h"
#include "game/flow/game.h"
#include "game/flow/gameview.h"
#include "game/ui/layoutmanager.h"

gaView* gaHUDPlayerView(int32_t playerIndex) {
    gaGame* game = gaGame::instance();
    return game ? game->getView(playerIndex).get() : nullptr;
}

gaHUDLayoutSprite gaMakeLayoutSprite(const char* element, const char* textureSet, const char* texture,
                                     int32_t anchor, int32_t renderOrder, gaView* view) {
    gaHUDLayoutSprite out;
    gaLayoutManager* layouts = gaLayoutManager::instance();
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
    v->setFrameGrid(1, 1);
    v->setFrame(0, true);
    v->anchor = anchor;
    v->renderOrder = renderOrder;
    if (view) view->addVisual(v.get());
    out.visual = v;
    return out;
}

bool gaLayoutPoint(const char* element, elVec2& out) {
    out = elVec2(0.0f, 0.0f);
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 m;
    if (!layouts || !layouts->getElementPosition(element, m)) return false;
    out = elVec2(m.row[3].x, m.row[3].y);
    return true;
}

void gaDropVisual(elSSP<elVisual2d>& visual, gaView* view) {
    if (visual && view) view->removeVisual(visual.get());
    visual = elSSP<elVisual2d>();
}

void gaShowVisual(elVisual2d* visual, bool on) {
    if (!visual) return;
    visual->shown = on ? 1 : 0;
    visual->setVisible(on);
}

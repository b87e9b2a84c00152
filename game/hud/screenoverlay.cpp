/*
 * Makes a HUD item's two overlay quads into one rectangle centred on the UI screen.
 * placeScreenOverlay hands both quads and the screen size to placeScreenOverlayQuads only if the
 * item is a gaScreenOverlayQuads. Either quad may be null and is then skipped. Each quad that is
 * present gets the same four corners.
 */
#include "game/hud/screenoverlay.h"

#include <cmath>

#include "engine/ui/uimanager.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"

void placeScreenOverlayQuads(elVisual2d* first, elVisual2d* second, const elVec2& screen, float fx, float fy) {
    const float cx = screen.x * 0.5f;
    const float cy = screen.y * 0.5f;
    // The half extents are truncated to whole units before the fraction.
    const float hw = std::trunc(screen.x * 0.5f) * fx;
    const float hh = std::trunc(screen.y * 0.5f) * fy;
    for (elVisual2d* quad : {first, second}) {
        if (!quad) continue;
        quad->polygon.resize(4);
        const float xs[4] = {cx - hw, cx + hw, cx - hw, cx + hw};
        const float ys[4] = {cy + hh, cy + hh, cy - hh, cy - hh};
        for (size_t i = 0; i < 4; ++i) {
            quad->polygon[i].x = xs[i];
            quad->polygon[i].y = ys[i];
        }
    }
}

void placeScreenOverlay(gaHUDItem* item, float fx, float fy) {
    gaScreenOverlayQuads* quads = dynamic_cast<gaScreenOverlayQuads*>(item);
    if (!quads) return;
    placeScreenOverlayQuads(quads->overlayQuad(0), quads->overlayQuad(1), getUIScreenSize(false), fx, fy);
}

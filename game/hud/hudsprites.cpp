/*
 * Shared sprite and text helpers for HUD items. gaHUDSheet lazily asks the graphics device for a
 * sheet's pixel size and turns design-pixel rectangles into UV regions. make and remove pair
 * sprite creation with adding to and taking from a player's view. makeText, attachText and
 * removeText do the same for text items and their glyph visuals. layoutPoint and the driver
 * helpers turn layout names and colour indices into positions, textures and tints.
 */
#include "game/hud/hudsprites.h"

#include <cmath>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uiitemtext.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/ui/layoutmanager.h"

namespace {
constexpr float kDesignSize = 1024.0f;
constexpr float kWrapWidth = 608.0f;
}  // namespace

const elVec2& gaHUDSheet::getSheetSize() {
    if (sheetSize.x != 0.0f || sheetSize.y != 0.0f) return sheetSize;
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // The sheet's texture set, by its name as the sprites name it (the device
    // finds the set's file).
    if (graphics && graphics->findTexture(sheet, "ui_cutup", w, h) && w > 0.0f && h > 0.0f &&
        std::isfinite(w) && std::isfinite(h))
        sheetSize = elVec2(w, h);
    return sheetSize;
}

elVec2 gaHUDSheet::getSheetScale() {
    if (sheetScale.x != 0.0f || sheetScale.y != 0.0f) return sheetScale;
    const elVec2& size = getSheetSize();
    // An unknown size has no defined scale: the design scale until it is known.
    if (size.x == 0.0f || size.y == 0.0f) return elVec2(1.0f, 1.0f);
    // For example, a 2048 x 1024 sheet gives the scale (2, 1).
    sheetScale = elVec2(size.x * (1.0f / kDesignSize), size.y * (1.0f / kDesignSize));
    return sheetScale;
}

void gaHUDSheet::sheetRegion(float x, float y, float w, float h, elVec2& min, elVec2& max) {
    const elVec2 s = getSheetSize();
    const elVec2 k = getSheetScale();
    if (s.x == 0.0f || s.y == 0.0f) {
        min = elVec2(x / kDesignSize, y / kDesignSize);
        max = elVec2((x + w) / kDesignSize, (y + h) / kDesignSize);
        return;
    }
    // With k equal to s / 1024, k / s reduces to 1 / 1024 per axis. For example, x = 250 on a 2048
    // sheet gives 2 * 250 / 2048 = 0.244 = 250 / 1024. The max corner is the UV width and height
    // added to min.
    min = elVec2(k.x * x / s.x, k.y * y / s.y);
    max = elVec2(k.x * w / s.x + min.x, k.y * h / s.y + min.y);
}

namespace gaHUDSprites {

gaView* playerView(int32_t playerIndex) {
    gaGame* game = gaGame::instance();
    return game ? game->getView(playerIndex).get() : nullptr;
}

elSSP<elVisual2d> make(gaHUDSheet& sheet, const gaHUDSpriteRow& sprite, int32_t playerIndex) {
    elSSP<elVisual2d> v(new elVisual2d(sheet.sheet, elTextureResource(sprite.texture)));
    elVec2 min, max;
    // The region is set before the grid so that rows x columns divide this rectangle; the frame is
    // then a cell of it.
    sheet.sheetRegion(sprite.x, sprite.y, sprite.w, sprite.h, min, max);
    v->setFrameRegion(min, max);
    v->setFrameGrid(sprite.rows, sprite.columns);
    v->setFrame(sprite.frame, true);
    v->anchor = sprite.anchor;
    v->additive = sprite.additive ? 1 : 0;
    v->renderOrder = sprite.renderOrder;
    if (sprite.alpha != 1.0f) v->setAlpha(sprite.alpha);
    // Hidden before being added, so a fresh sprite never draws until its item shows it.
    show(v.get(), false);
    if (gaView* view = playerView(playerIndex)) view->addVisual(v.get());
    return v;
}

void remove(elSSP<elVisual2d>& visual, int32_t playerIndex) {
    if (!visual) return;
    if (gaView* view = playerView(playerIndex)) view->removeVisual(visual.get());
    // Dropped even without a view, so the caller's handle is always empty afterwards.
    visual = elSSP<elVisual2d>();
}

void show(elVisual2d* visual, bool on) {
    if (!visual) return;
    const uint8_t value = on ? 1 : 0;
    // The shown flag and dirty mark change only on a real change, but setVisible is passed on
    // every call.
    if (visual->shown != value) {
        visual->shown = value;
        visual->markDirty();
    }
    visual->setVisible(on);
}

void setFrame(elVisual2d* visual, int32_t frame) {
    if (visual && visual->frame != frame) visual->setFrame(frame);
}

void setAlpha(elVisual2d* visual, float alpha) {
    if (visual) visual->setAlpha(alpha);
}

void setColour(elVisual2d* visual, const elColour& c) {
    if (visual) visual->setColour(c.r, c.g, c.b, c.a);
}

elSSP<elUIItemText> makeText(const char* key, const elVec2& at, int32_t font, int32_t layer, const elColour& colour,
                             int32_t playerIndex) {
    elSSP<elUIItemText> text = elUIItemText::createFromKey(key, at.x, at.y, font, 0, 0, kWrapWidth, -1.0f);
    // A key that yields no text item returns null with nothing attached.
    if (!text) return text;
    text->layer = layer;
    text->setColour(colour);
    attachText(text.get(), playerIndex);
    return text;
}

void attachText(elUIItemText* text, int32_t playerIndex) {
    if (!text) return;
    gaView* view = playerView(playerIndex);
    text->attach(view ? view->engineView() : nullptr);
    // The view hands its own list to the engine view each frame: the glyphs
    // must be in it to stay drawn.
    if (view && text->glyphGroup) view->addVisual(text->glyphGroup.get());
}

void removeText(elSSP<elUIItemText>& text, int32_t playerIndex) {
    if (!text) return;
    // The glyph group is taken out of the view while the text still holds it, before detach.
    if (gaView* view = playerView(playerIndex))
        if (text->glyphGroup) view->removeVisual(text->glyphGroup.get());
    text->detach();
    text = elSSP<elUIItemText>();
}

elVec2 layoutPoint(const char* element) {
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 m;
    if (!layouts || !layouts->getElementPosition(element, m)) return elVec2(0.0f, 0.0f);
    // The translation is the matrix's fourth row; a non-finite point falls back to the origin like
    // a missing element.
    const elVec2 p(m.row[3].x, m.row[3].y);
    return std::isfinite(p.x) && std::isfinite(p.y) ? p : elVec2(0.0f, 0.0f);
}

elTextureResource driverSheet(int32_t colour) {
    const char* word = colour == 1 ? "BE/HUD/driverBlue"
                       : colour == 2 ? "BE/HUD/driverYellow"
                       : colour == 3 ? "BE/HUD/driverRed"
                                     : "BE/HUD/driverGreen";
    return elTextureResource(word);
}

elColour driverTint(int32_t colour) {
    switch (colour) {
    // Channels are written as 0..255 values over 255.
    case 1: return elColour(0.0f, 174.0f / 255.0f, 239.0f / 255.0f, 1.0f);
    case 2: return elColour(1.0f, 231.0f / 255.0f, 22.0f / 255.0f, 1.0f);
    case 3: return elColour(239.0f / 255.0f, 58.0f / 255.0f, 68.0f / 255.0f, 1.0f);
    default: return elColour(159.0f / 255.0f, 207.0f / 255.0f, 104.0f / 255.0f, 1.0f);
    }
}

}  // namespace gaHUDSprites

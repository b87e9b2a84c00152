#pragma once
// What every HUD item does with its sprites and texts: find the player's view,
// cut a sprite out of a sheet by design pixels, show or hide a visual, and
// attach or detach a text item so the view keeps it. Sheet regions are given
// in pixels of a 1024-pixel design sheet and scaled by the sheet's real size.
#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual2d.h"

class gaView;
class elUIItemText;

// The pixel size of a sheet's "ui_cutup" texture, asked of the graphics
// device once it is known, and the scale it gives against the design sheet.
struct gaHUDSheet {
    elTextureResource sheet;
    elVec2 sheetSize{0, 0};
    elVec2 sheetScale{0, 0};

    // A texture not (yet) found leaves the size at (0, 0) and is asked for
    // again on the next use.
    const elVec2& getSheetSize();
    // The size / 1024; while the size is unknown the design scale (1, 1), not kept.
    elVec2 getSheetScale();
    // UV rectangle of a design rectangle: (min, max). While the size is unknown
    // the design rectangle / 1024.
    void sheetRegion(float x, float y, float w, float h, elVec2& min, elVec2& max);
};

// One sprite row of an item's sprite table.
struct gaHUDSpriteRow {
    const char* texture;
    float x, y, w, h;
    int32_t rows, columns, frame;
    int32_t anchor;
    bool additive;
    int32_t renderOrder;
    float alpha;
};

namespace gaHUDSprites {
// The main view of a local player; null without the game or the view.
gaView* playerView(int32_t playerIndex);
// Builds a sprite of the sheet as the row says, hidden, added to the player's view.
elSSP<elVisual2d> make(gaHUDSheet& sheet, const gaHUDSpriteRow& sprite, int32_t playerIndex);
// Removes a sprite from the player's view and drops it.
void remove(elSSP<elVisual2d>& visual, int32_t playerIndex);
// Shows or hides a sprite at once (null is skipped).
void show(elVisual2d* visual, bool on);
inline bool isShown(const elVisual2d* visual) { return visual && visual->shown; }
// Sets a sprite's frame only when it differs.
void setFrame(elVisual2d* visual, int32_t frame);
void setAlpha(elVisual2d* visual, float alpha);
void setColour(elVisual2d* visual, const elColour& c);

// A text item from a key, attached to the player's view.
elSSP<elUIItemText> makeText(const char* key, const elVec2& at, int32_t font, int32_t layer, const elColour& colour,
                             int32_t playerIndex);
void attachText(elUIItemText* text, int32_t playerIndex);
// Detaches a text item from the player's view and drops it.
void removeText(elSSP<elUIItemText>& text, int32_t playerIndex);

// The translation of a layout element; (0, 0) without the element or the layouts.
elVec2 layoutPoint(const char* element);

// "BE/HUD/driverGreen" .. "driverRed" for driver colours 0..3; any other green.
elTextureResource driverSheet(int32_t colour);
// The opaque tint of a driver colour; any other than 1..3 green.
elColour driverTint(int32_t colour);
}  // namespace gaHUDSprites

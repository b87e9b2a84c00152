// Shared helpers of the pop-up backgrounds: frame pieces are 2D visuals on
// textures of the "Common/StandardUI/messageBG" set, carried by UI items as
// sprites without a definition.
#pragma once

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/visual/visual2d.h"

namespace popup {

constexpr const char* kTextureSet = "Common/StandardUI/messageBG";

// A visual on a texture of the set with a texture rectangle and cell size.
elSSP<elVisual2d> makePiece(const char* texture, const elVec2& uv0, const elVec2& uv1, const elVec2& cell);
void setCell(elVisual2d& v, const elVec2& cell);
// The item carries the visual at the offset.
void carry(elUIItem& item, const elSSP<elVisual2d>& visual, const elVec2& offset = elVec2(0, 0));
// An unfocusable, unselectable plain item at a local position.
elSSP<elUIItem> makeHolder(int32_t anchor, const elVec2& position);
void place(elUIItem& item, const elVec2& position);
// Colours a visual, marking it changed only when the colour differs.
void colourPiece(elVisual2d* v, const elColour& c);
void loadTextureSet();

}  // namespace popup

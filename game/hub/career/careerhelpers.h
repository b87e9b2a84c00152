// Small routines the career pages share with other screens: the literal text
// of a text item, and one tween record filled with the usual defaults.
#pragma once

#include <string>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/ui/visualcontroller.h"

class elUIItemText;
class gaView;
class elViewport;

// A copy of the item's literal text; empty for no item.
std::string copyItemText(const elUIItemText* item);

// One tween record: the caller's channels, fade, scale and move values; the
// colours white, every target of the controller addressed.
void initTweenRecord(gaVisualController::Tween& tween, uint32_t channels, float alphaFrom, float alphaTo,
                     float alphaSeconds, const elVec2& scaleFrom, const elVec2& scaleTo, float scaleSeconds,
                     const elVec2& moveFrom, const elVec2& moveTo, float moveSeconds);

// What the career pages build their screens from.
namespace gaCareerUi {
// The archives' texture set and its sheet the pages cut their chrome from.
inline constexpr const char* kArchiveSet = "BE/3DMenus/Archives";
inline constexpr const char* kArchiveSheet = "Sheet1_Add";
// The game's view 0, or none.
elSSP<gaView> mainView();
// The view the pages' texts draw in: the UI view over the game's views, or
// view 0 where there is no UI view.
elViewport* textView();
// Shows or hides a visual (its flag and its state record).
void show(elVisual2d* visual, bool on);
// The localised text of a key (a single space without a string table).
const char* localised(const char* key);
// A centred piece of the archives' sheet, given in pixels of the 1024 x 512
// sheet, hidden, with a scale and a draw order.
elSSP<elVisual2d> sheetPiece(float x, float y, float w, float h, float scaleX, float scaleY, int32_t drawOrder);
}  // namespace gaCareerUi

// What the archive pages share: the game's views, the screen fade, player 0's
// device, the menu sounds and small show/hide and motion helpers.
#pragma once

#include "engine/core/math/vec.h"

class elInputDevice;
class elScreenFade;
class elUIItem;
class elViewport;
class elVisual;
class elVisual2d;
class gaAudioManager;

namespace gaArchiveShared {

// The engine view of the game's view 0 (null without a game).
elViewport* view0();
// The view the pages' UI screens draw in: the UI view over the game's views (the
// game's view 0 hands its own visual list to its engine view each frame, which
// would drop screen items attached there), or view 0 where there is no UI view.
elViewport* screenView();
// The engine view of the game's overlay view.
elViewport* overlayView();
void addToView0(elVisual* visual);
void removeFromView0(elVisual* visual);
// Every active player view, and view 1 when asked (the game's own rule).
void addToViews(elVisual* visual, bool alsoView1);
// Every active player view and view 1.
void removeFromViews(elVisual* visual);

elScreenFade* fade();
bool isFading();
elInputDevice* device0();
gaAudioManager* audio();
void playConfirm();
void playCycle();

// The graphics device's screen size; 1280 x 720 without a device.
elVec2 screenSize();

void showVisual(elVisual2d* visual, bool on);
void showItem(elUIItem* item, bool on);
const char* text(const char* key);

// Moves p toward the target by at most the step (straight-line distance);
// true when it arrived.
bool moveToward(elVec2& p, const elVec2& target, float step);

}  // namespace gaArchiveShared

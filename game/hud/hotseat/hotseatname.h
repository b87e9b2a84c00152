#pragma once
// What both hot-seat name items share: the name of the seat whose turn it is
// and the UI font the names are laid out with.
#include "engine/core/memory/ssp.h"
#include "engine/ui/uifont.h"

// The hot-seat name font.
constexpr int32_t kHotSeatNameFont = 5;
// Names wrap at this width.
constexpr float kHotSeatNameWrap = 632.0f;
constexpr const char* kHotSeatIconSet = "BE/Common/HotSeat";
constexpr const char* kHotSeatIconTexture = "HotSeat_Icon";

// The name of the seat on the current turn's controller; "" without one.
const char* gaHotSeatCurrentName();
// The UI manager's name font; null when there is none.
elSSP<elUIFont> gaHotSeatNameFont();

// The small pieces every menu screen uses: prompt buttons, the Yes and No buttons
// of pop-ups, hot-key sprites that answer the confirm or back button without
// taking the focus, and captions.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiitemtext.h"

// Hot-key sprite places: (560, 390) and (80, 390) of a 640 x 448 design on 1280 x 720.
constexpr elVec2 kHotkeyConfirmPosition{1120.0f, 626.7857f};
constexpr elVec2 kHotkeyBackPosition{160.0f, 626.7857f};

// Where a prompt button is made: 92.5 % of the UI screen less (174, 30); set when
// the UI sprite table is filled.
elVec2 promptRightPosition();
// The creation point of the No button: 7.5 % of the width + 10, 92.5 % of the height - 30.
elVec2 promptLeftPosition();

// A focusable sprite button (id 1012) of a sprite-table row with a white label of
// the key left of it; in keyboard prompt mode the button has no picture and the
// label ends with the key bound to action 1 in brackets.
elSSP<elUIItem> createPromptButton(int32_t spriteRow, const char* textKey, int32_t font);
// The pop-up answer buttons (ids 1012 and 1013) at (x, y), each with its centred
// "YesButtonText" or "NoButtonText" label; keyboard mode keeps the picture.
elSSP<elUIItem> createYesButton(int32_t spriteRow, float x, float y);
elSSP<elUIItem> createNoButton(int32_t spriteRow, float x, float y);
// Sprites that never take the focus and report themselves picked when the
// confirm (1000) or back (1001) button is newly pressed; they make no sound.
elSSP<elUIItem> createConfirmHotkeySprite(int32_t spriteRow);
elSSP<elUIItem> createBackHotkeySprite(int32_t spriteRow);
// A black literal text centred on its bottom edge at (x, y) in UI units.
elSSP<elUIItemText> createCaptionText(const char* text, float x, float y);

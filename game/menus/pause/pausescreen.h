// What the pause screens share: the game's main view, localised texts, the
// select and back prompts at the bottom corners, the two highlight colours and
// player 0's input device.
#pragma once
#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"

class elInputDevice;
class elInputDevicePC;
class elUIScreen;
class elUIItemText;
class gaView;

namespace gaPauseScreen {

constexpr int16_t kScreenLayer = 100;
constexpr int32_t kSelectPromptId = 200;
constexpr int32_t kBackPromptId = 201;
constexpr uint32_t kConfirmMask = 1;
constexpr uint32_t kBackMask = 2;
constexpr uint32_t kPauseMask = 16;
constexpr int32_t kPromptFont = 6;
constexpr float kWrapWidth = 608.0f;
constexpr int32_t kPromptDrawOrder = 50;
// How far a prompt's text stands from its picture, toward the screen centre.
constexpr float kPromptTextGap = 35.0f;
inline const elColour kNormalColour{1.0f, 1.0f, 1.0f, 1.0f};
inline const elColour kHighlightColour{0.96f, 0.54f, 0.20f, 1.0f};

struct Prompt {
    elSSP<elVisual2d> picture;
    elSSP<elUIItemText> text;
};

// The game's view 0, or null.
elSSP<gaView> mainView();
// The localised text of a key; the key itself without a string manager.
const char* text(const char* key);
elInputDevice* player0();
elInputDevicePC* player0Keys();
bool pressed(uint32_t mask);
// A picture of a texture set's texture at a position, anchor centre, in view 0.
elSSP<elVisual2d> makePicture(const char* set, const char* texture, float x, float y, int32_t renderOrder);
void removePicture(elSSP<elVisual2d>& picture);
// The select (select true: right-aligned, "confirm_button", action 1, id 200)
// or back prompt (left-aligned, "back_button", action 2, id 201) at an anchor:
// with keyboard prompts the text names the key and stands at the anchor, else
// a picture stands there and the text moves toward the centre.
Prompt makePrompt(elUIScreen& screen, bool select, const char* labelKey, float x, float y, float gap);
// A prompt's text for a label: with keyboard prompts the bound key in brackets.
const char* promptText(const char* labelKey, uint32_t action);
void releasePrompt(elUIScreen* screen, Prompt& prompt);

}  // namespace gaPauseScreen

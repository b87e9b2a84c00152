// Key names and button prompts: whether prompts show keyboard keys (player 0
// plays with the keyboard), the key bound to an action, the localised name
// of a key, and a prompt text of a label with its key in brackets. Screens
// and triggers keep the visuals of a "press a button" line in a
// gaPressButtonPrompt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"

struct gaPressButtonPrompt {
    elSSP<elVisual2d> icon;
    elSSP<elVisual2d> leadingText;
    elSSP<elVisual2d> trailingText;
    uint8_t built = 0;
    ~gaPressButtonPrompt() {
        trailingText.reset();
        leadingText.reset();
        icon.reset();
    }
};

// The buffers names and prompts are written into.
constexpr size_t kKeyPromptBytes = 256;

bool isKeyboardPromptMode();
// The key code bound to an action bit on player 0's keyboard; 0 without one.
int32_t getKeyForAction(uint32_t action);
// The display name of a key code (virtual keys 0..255, 256..258 mouse buttons).
void getKeyDisplayName(int32_t code, char* buffer, size_t size);
// The text key of a named key's display name ("KeyLeftMouse"); null for letters,
// digits and keys named by a format.
const char* getKeyNameTextKey(int32_t code);
// "label [key]" or "[key]"; kept as is: one static buffer the next call overwrites.
const char* formatKeyPrompt(const char* label, uint32_t action);

// The key redefinition screen (state 22): binds keyboard keys and mouse buttons
// to the 21 redefinable actions, one row each, eleven rows in view at a time. A
// confirm on a row captures the next key; a key held by another row swaps to it.
// Always returns to the pause options.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "game/base/state.h"
#include "game/menus/pause/pausescreen.h"

class elUIScreen;
class elUIItemText;
class elVisual2d;
class gaInputManager;

class gaPauseOptionsRedefineKeys : public gaState {
public:
    static constexpr int32_t kRows = 21;
    static constexpr int32_t kVisibleRows = 11;
    // captureRow while no key is being captured.
    static constexpr int32_t kIdle = kRows;
    // The highest code scanned: the right mouse button.
    static constexpr int32_t kLastCode = 258;
    static constexpr float kBackCooldownSeconds = 0.25f;

    struct ActionRow {
        elSSP<elUIItemText> label;
        elSSP<elUIItemText> key;
        int32_t code = 0;
    };

    gaPauseOptionsRedefineKeys();
    ~gaPauseOptionsRedefineKeys() override;

    void activate(int32_t) override {}
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaPauseOptionsRedefineKeys"; }

    void layoutRows();
    void beginCapture();
    void captureKey();
    // Gives the old code to the first other row that holds the new one.
    void swapConflict(int32_t row, int32_t newCode, int32_t oldCode);
    // The input manager whose bindings are edited (the level's).
    static gaInputManager* inputManager();

    elSSP<elUIScreen> screen;
    elSSP<elUIItemText> title;
    elSSP<elUIItemText> captureMessage;
    ActionRow rows[kRows];
    gaPauseScreen::Prompt selectPrompt;
    gaPauseScreen::Prompt backPrompt;
    int32_t captureRow = kIdle;
    int32_t firstVisibleRow = 0;
    float backCooldown = 0.0f;
    int32_t activatedItemId = 0;
    int32_t selectedRow = 0;

private:
    void setKeyText(ActionRow& row, int32_t code);
    void endCapture();
    void release();
};

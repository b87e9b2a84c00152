// The press-to-continue line the race intro shows over its last shot: the
// confirm button between "PressText" and "ToContinueText", on a screen in
// the first player's view.
#pragma once

#include "engine/core/memory/ssp.h"
#include "game/ui/keyprompts.h"

class elUIItemText;
class elUIScreen;
class elViewport;

class gaCountdownPrompt {
public:
    static constexpr int32_t kFont = 5;
    static constexpr float kGap = 35.0f;
    static constexpr int32_t kIconRenderOrder = 11;

    explicit gaCountdownPrompt(elViewport* view);
    ~gaCountdownPrompt();
    gaCountdownPrompt(const gaCountdownPrompt&) = delete;
    gaCountdownPrompt& operator=(const gaCountdownPrompt&) = delete;

    void setVisible(bool on);
    bool isVisible() const { return visible; }

    elSSP<elViewport> view;
    elSSP<elUIScreen> screen;
    elSSP<elUIItemText> leading, trailing;
    gaPressButtonPrompt prompt;
    bool visible = false;
};

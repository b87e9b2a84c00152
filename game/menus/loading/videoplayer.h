// gaVideoPlayer: the full-screen video state. It shows the due lesson's pictures
// with their subtitles until the lesson ends or the player skips, then returns
// with a black fade to the state it came from.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/memory/ssp.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/menus/base/menu.h"

class gaVideoPlayer : public gaMenu {
public:
    // Inputs that skip: confirm, back and pause.
    static constexpr uint32_t kSkipButtons = 1u | 2u | 16u;

    gaVideoPlayer();
    ~gaVideoPlayer() override;

    void enter(int32_t previousId) override;
    // The menu's update, then the game's sound front, which the state machine leaves
    // to this state: its closing waits for the music fade, which only that update runs.
    void update() override;
    void exit(int32_t nextId) override;
    void updateActive() override;
    const char* getMenuSheet() override { return ""; }
    const char* getMenuTexture() override { return ""; }
    const char* className() const override { return "gaVideoPlayer"; }

    elSSP<elViewport> videoView;
    // Only released here: this state never makes one.
    elSSP<elVisual2d> movieVisual;
    std::string movieName;
    int32_t returnState = 6;
    uint8_t skippable = 0;
    uint8_t tutorialMode = 0;
    // Whether system buttons (the platform overlay) may act; cleared while leaving.
    static inline uint8_t systemButtonAllowed = 1;
};

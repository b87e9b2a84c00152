// The start-up logos (state 1): the legal notice and three company logos, each
// faded in from black over 0.6 s, held, and faded out; a press may cut a page
// short after its minimum time. After the last page the load/save state loads the
// front end and opens the title screen.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/base/state.h"

class gaLogos : public gaState {
public:
    // One page; the strings are program literals.
    struct Entry {
        const char* wideSheet;
        const char* narrowSheet;
        const char* image;
        const char* alternateImage;
        float firstRunSkipTime;
        float skipTime;
        float duration;
        int32_t kind;
        int32_t spare;
        uint8_t skippable;
        int32_t clearColour;
    };
    enum Kind : int32_t { kPicture = 0, kMovie = 1, kModel = 2, kText = 3 };
    enum Step : int32_t { kFadingIn = 0, kShowing = 1, kStartFadeOut = 2, kFadingOut = 3 };
    static constexpr float kFadeSeconds = 0.6f;
    // Buttons of player 0 that skip a page.
    static constexpr uint32_t kSkipButtons = 1 | 2 | 4 | 8 | 16 | 32 | 0x3C0;

    gaLogos();
    ~gaLogos() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaLogos"; }

    void buildDefaultEntries();
    void showEntry(const Entry& entry);
    void nextEntry();

    elSSP<elVisual2d> image;
    elSSP<elVisual2d> movie;
    elSSP<elVisual3d> model;
    int32_t step = kFadingIn;
    std::vector<Entry> pages;
    int32_t pageIndex = 0;
    float pageTimer = 0.0f;
    float pageDuration = 0.0f;
    uint8_t moviePlaying = 0;
    uint8_t firstRun = 0;
    int32_t viewCount = 1;
    // Kept as is: the global flag the system-button check reads beside the state
    // manager's own setting.
    static inline uint8_t systemButtonAllowed = 0;

private:
    void removePageVisuals();
};

// gaSubtitle: the spoken text of voice-over lines, tutorials and loading intros as
// timed lines at the bottom of the screen (or in a side column beside tutorial
// pictures). A script is the localised text of one key; its time tags start the
// lines and its page blocks time the tutorial pictures.
//
// Threads: while the loading screen is up the renderer thread runs update (and
// nothing else); the main thread loads, shows and clears only with that renderer
// stopped.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/singleton.h"

class gaSubtitle : public gaSingleton<gaSubtitle> {
public:
    static constexpr const char* kSingletonName = "gaSubtitle";
    // Kept as is: a line holds at most 510 characters.
    static constexpr size_t kMaxLineChars = 510;
    // A script yields at most this many lines and page times; the rest is dropped (traced).
    static constexpr size_t kMaxLines = 4096;
    static constexpr int32_t kFont = 5;
    static constexpr int32_t kTextOrder = 9999999;
    static constexpr int32_t kShadowOrder = 9999990;
    static constexpr const char* kMissingScript =
        "<0.5>Subtitles LOC look-up has not been found<6.5>These need to be properly set-up in the LOC "
        "spreadsheet<10.5>Otherwise this is all you'll ever see.";

    struct Line {
        // Only the characters up to the terminator are written.
        Line() { text[0] = '\0'; }
        char text[kMaxLineChars + 2];
        float start = 0.0f;
    };

    gaSubtitle() = default;
    ~gaSubtitle();
    gaSubtitle(const gaSubtitle&) = delete;
    gaSubtitle& operator=(const gaSubtitle&) = delete;

    // Replaces the lines with those of the key's script (none when subtitles are not
    // wanted just now).
    void load(const char* key, bool sideColumn);
    // Reads a script's text directly (load's second half).
    void loadScript(const char* script, size_t length);
    // Creates the hidden line visuals in the view; every caller passes false.
    void show(elViewport* view, bool flag = false);
    void update(float seconds);
    void setVisible(bool visible);
    void clear();
    // Seconds at which tutorial picture i arrives.
    float getPageTime(int32_t index) const;
    // Subtitles are shown just now: the game's answer (see gaAudioGame).
    static bool isWanted();

    std::vector<float> pageTimes;
    std::vector<Line> lines;
    elSSP<elViewport> view;
    std::vector<elSSP<elVisual2d>> textVisuals;
    std::vector<elSSP<elVisual2d>> shadowVisuals;
    int32_t currentLine = -1;
    float clock = 0.0f;
    uint8_t sideColumn = 0;

private:
    void showLine(int32_t index, bool visible);
};

// Subtitle lines for videos and voice-over lines. The menus bring the display; until
// then it keeps what it was asked to show, so the voice-over lines can be followed.
#pragma once
#include <cstdint>
#include <string>

#include "game/flow/singleton.h"

class gaSubtitle : public gaSingleton<gaSubtitle> {
public:
    static constexpr const char* kSingletonName = "gaSubtitle";

    // Shows the time-tagged text under the key (a voice-over line's file name).
    void show(const char* key, int32_t flag) {
        current = key ? key : "";
        ++shows;
        (void)flag;
    }
    void setView(int32_t v) { view = v; }
    void update(float seconds) { clock += seconds; }
    // The pause hides the line and shows it again; recorded until the display exists.
    void setVisible(bool on) {
        visible = on;
        ++visibilityChanges;
    }
    void clear() {
        current.clear();
        ++clears;
    }

    std::string current;
    int32_t view = -1;
    float clock = 0.0f;
    uint32_t shows = 0;
    uint32_t clears = 0;
    bool visible = true;
    uint32_t visibilityChanges = 0;
};

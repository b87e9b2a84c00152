// How the game area sits in the window, and the window options of the
// command line.
#pragma once

#include <cstdint>

struct wsGameArea {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t debugTextRows = 0;  // height / 10 - 2
};

// The whole window, or with `letterbox` the largest centred 16:9 area.
wsGameArea computeGameArea(uint32_t windowWidth, uint32_t windowHeight, bool letterbox);

// Position value meaning "let the window system choose".
constexpr int32_t kDefaultWindowPosition = INT32_MIN;

struct wsWindowOptions {
    bool fullScreen = false;
    int32_t windowPosX = kDefaultWindowPosition;
    int32_t windowPosY = kDefaultWindowPosition;
};

// Applies "-fullscreen", "-windowpos=x,y" and "-window" of the lower-cased
// command line, by plain substring search in that order: "-windowpos="
// contains "-window", so a position always selects windowed mode.
void parseWindowOptions(const char* commandLine, wsWindowOptions& options);

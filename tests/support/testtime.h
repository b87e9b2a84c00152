// Wall-clock limits for tests that wait on a running game.
#pragma once
#include <cstdlib>

// A machine busy with other builds can run the game many times slower than an
// idle one. PELMAR_TEST_TIME_SCALE (a whole number, 1 to 10) stretches every
// wait so a slow machine is not mistaken for a hung game; CTest's own timeout
// still ends a game that really hangs.
inline int scaledTestSeconds(int seconds) {
    const char* text = std::getenv("PELMAR_TEST_TIME_SCALE");
    int scale = text ? std::atoi(text) : 1;
    if (scale < 1) scale = 1;
    if (scale > 10) scale = 10;
    return seconds * scale;
}

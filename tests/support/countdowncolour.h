#pragma once
// The colour of the race countdown's number in a captured picture, as the
// race-start pictures read it.
#include <algorithm>
#include <cstdint>

#include "support/capturedbmp.h"

namespace countdowntest {

// The strongest channel of a pixel when it stands out (0 red, 1 green, 2
// blue), else -1.
inline int dominant(uint32_t rgb) {
    const int c[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    const int top = int(std::max_element(c, c + 3) - c);
    for (int i = 0; i < 3; ++i)
        if (i != top && c[top] - c[i] < 50) return -1;
    return top;
}

// The colour of the countdown's number in the middle of the screen (as
// `dominant`), else -1. The numbers add to what is behind them: over a bright
// sky their colour saturates, so the points of the number's square vote.
inline int middleColour(const capturetest::CapturedBmp& picture) {
    int votes[3] = {0, 0, 0};
    for (int dy = -56; dy <= 56; dy += 14)
        for (int dx = -56; dx <= 56; dx += 14) {
            const int c = dominant(picture.rgb(uint32_t(640 + dx), uint32_t(360 + dy)));
            if (c >= 0) ++votes[c];
        }
    const int top = int(std::max_element(votes, votes + 3) - votes);
    return votes[top] >= 3 ? top : -1;
}

}  // namespace countdowntest

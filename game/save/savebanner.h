// The description of the save offered to a platform's banner service when the
// save is created; this platform has none, so nothing shows it.
#pragma once

#include <cstdint>

struct gaSaveBanner {
    static constexpr int kIconFrames = 7;

    const char* title = "Vantrix";
    const char* subtitle = "";
    const char* bannerPicture = "Banner";
    const char* iconPicture = "Banner";
    const char* iconFrames[kIconFrames] = {"IconFrame0", "IconFrame1", "IconFrame2", "IconFrame3",
                                           "IconFrame4", "IconFrame5", "IconFrame6"};
    int32_t frameCount = kIconFrames;
    int32_t animationSpeed = 2;
    uint8_t flag = 0;
};

// Command records the game thread sends to the render thread through the
// frame hand-over. A record lives on the sender's stack until the send
// returns; every record starts with its kind.
#pragma once

#include <cstdint>

#include "engine/graphics/levelrendersettings.h"

struct wsRenderCommand {
    enum Kind : int32_t {
        levelSetUp = 0,
        levelUnload = 1,
        displaySettings = 2,
        quality = 3,
        shadowScale = 4,
        stop = 5,
        // The renderers' texture sets of the packs, once they are mounted: a
        // kind apart from the device's own numbered commands.
        packTextures = 100,
    };
    int32_t kind;
};

struct wsLevelSetUpCommand : wsRenderCommand {
    wsLevelSetUpCommand() : wsRenderCommand{levelSetUp} {}
    uint32_t unused0 = 0;
    uint8_t halfSpeedAllowed = 0;
    int32_t shadowLevelValue = 0;
    int32_t tyreTrackLevelValue = 0;
    uint8_t unused1[2] = {0, 0};
    uint8_t postEffectLevelBytes[2] = {0, 0};
    uint8_t depthPassTarget1Wanted = 0;
    uint8_t depthPassTarget2Wanted = 0;  // implies target 1
    // The render-to-texture views' target wishes, copied from the level's settings.
    elViewTargetRequest viewTargets[elLevelRenderSettings::kMaxViewTargets] = {};
    int32_t viewTargetCount = 0;
};

struct wsLevelUnloadCommand : wsRenderCommand {
    wsLevelUnloadCommand() : wsRenderCommand{levelUnload} {}
    uint8_t releaseShaderLevel = 0;
    uint8_t releaseShadowLevel = 0;
    uint8_t releaseTyreTrackLevel = 0;
};

struct wsDisplaySettingsCommand : wsRenderCommand {
    wsDisplaySettingsCommand() : wsRenderCommand{displaySettings} {}
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t refreshRate = 0;       // carried, not used
    int32_t multisampleCount = 0;  // 2..16, anything else means none
    uint8_t fullScreen = 0;
    uint8_t displayFlag = 0;
};

struct wsQualityCommand : wsRenderCommand {
    wsQualityCommand() : wsRenderCommand{quality} {}
    int32_t postEffectQuality = 0;
    uint8_t halfSpeedOption = 0;
    uint32_t maxAnisotropy = 0;
};

struct wsShadowScaleCommand : wsRenderCommand {
    wsShadowScaleCommand() : wsRenderCommand{shadowScale} {}
    int32_t scaleIndex = 2;

    // 0..4 give 0.25, 0.5, 1, 2 and 4; any other index 1.
    static float scaleForIndex(int32_t index) {
        static const float scales[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
        return index >= 0 && index < 5 ? scales[index] : 1.0f;
    }
};

struct wsPackTexturesCommand : wsRenderCommand {
    wsPackTexturesCommand() : wsRenderCommand{packTextures} {}
};

struct wsStopCommand : wsRenderCommand {
    wsStopCommand() : wsRenderCommand{stop} {}
};

// elSceneLinkEngineListener: the live-link commands of the graphics device:
// "MEMSTAT" and "PERFBAR" switch the memory overlay and the performance bar,
// "mipbias" sets a material's mip-map bias in every loaded model.
#pragma once

#include <cstdint>

#include "engine/link/scenelink.h"

class elSceneLinkEngineListener : public elSceneLink::listener {
public:
    static constexpr uint32_t kMemoryOverlayFlag = 0x10;
    static constexpr uint32_t kPerformanceBarFlag = 0x2;

    bool handleCommand(const char* line) override;
};

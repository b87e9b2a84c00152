// wsLightContext: copies a light visual's settings into the frame half being
// recorded, for the render device to read; it draws nothing itself.
#pragma once

#include "engine/core/memory/pooltable.h"
#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/device/visualcontext.h"

class wsLightContext : public wsVisualContext {
    EL_BLOCK_POOLED(wsLightContext, elPoolId::wsLightContext)
public:
    struct Half {
        int32_t type = 0;
        float position[3] = {0, 0, 0};
        float direction[3] = {0, 0, 0};
        float vector[3] = {0, 0, 0};
        float pair1[2] = {0, 0};
        float pair2[2] = {0, 0};
        float colour[4] = {1, 1, 1, 1};
        float value = 0;
    };

    explicit wsLightContext(elVisualLight* visual) : wsVisualContext(kVisualKindLight), light(visual) {}

    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                   vectorfast<wsDrawItem>& items) override;

    Half halves[2];
    elVisualLight* light;
};
EL_BLOCK_POOL_BIND(wsLightContext)

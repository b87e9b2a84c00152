// wsVisual3dContextCombined: draws the merged model "_combined" in place of
// many static model visuals. At construction it groups every mesh part of
// the listed models by material; each frame it hands the view one prepared
// item per group. Its items are drawn only by passes with a shader of their
// own.
#pragma once

#include "platform/win/visual/contexts/visual3dcontext.h"

class wsVisual3dContextCombined : public wsVisual3dContext {
    EL_BLOCK_POOLED(wsVisual3dContextCombined, elPoolId::wsVisual3dContextCombined)
public:
    struct Part {
        uint32_t model = 0;  // index into `models`
        const wsModelMaterial* material = nullptr;
        uint32_t mesh = 0;
        uint32_t node = 0;
    };

    wsVisual3dContextCombined(elVisual3d* combined, const vectorfast<elSSP<elVisual>>& visuals);
    ~wsVisual3dContextCombined() override;

    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                   vectorfast<wsDrawItem>& items) override;
    void draw(uint32_t, wsRenderView&, const wsDrawItem&) override {}
    bool isCulledIn(elViewport&) override { return false; }

    uint32_t groupCount = 0;
    vectorfast<wsModelHandle> modelHandles;
    vectorfast<wsModel*> models;
    vectorfast<Part> parts;
    vectorfast<wsDrawItem> prepared;
};
EL_BLOCK_POOL_BIND(wsVisual3dContextCombined)

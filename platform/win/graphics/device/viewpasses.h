// The frame passes' view and shader operations answered by the render device
// and its shader manager: the passes reach them only through this interface.
#pragma once

#include "platform/win/graphics/passes/framepassservices.h"

class wsRenderDevice;

class wsDeviceViewPasses : public wsViewPassOperations {
public:
    explicit wsDeviceViewPasses(wsRenderDevice& device) : m_device(device) {}

    void buildViewMatrices(wsRenderView& view, bool applyTiles) override;
    void sortDrawItems(wsRenderView& view) override;
    void applyDrawItemState(const uint32_t* itemKey, wsRenderView& view) override;
    void drawLayer2d(wsRenderView& view, bool beforeScene, bool afterScene) override;
    void begin2D(bool gameAreaOnly) override;
    void selectShaderTable(int32_t table) override;
    int32_t shaderTable() const override;
    wsShader* shaderOfKind(uint32_t kind) override;
    void beginShader(wsShader& shader, wsRenderView& view) override;
    void setScreenSpaceObject(wsShader& shader) override;
    void resetMaterialConstants() override;

private:
    wsRenderDevice& m_device;
};

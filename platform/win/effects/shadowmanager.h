// wsShadowManager: the dynamic shadows. Every frame the casters the frame
// lists are grouped; each group is drawn from its light into one square
// shadow map, up to four layers per map (one per colour channel). While a
// view that asks for shadows is drawn, the maps are projected onto the
// receiver triangles near each group with blended, stencil-tested passes.
// Render thread only; a registered lost-device listener.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/geometry/dynamicgeometrybuffer.h"
#include "platform/win/graphics/passes/framepassservices.h"
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"
#include "platform/win/graphics/shaders/shadersources.h"

class wsRenderDevice;
class wsVisualShadowContext;
struct wsRenderView;

class wsShadowManager : public wsLostDeviceCallback, public wsShadowPasses, public wsShadowMapSource {
public:
    static constexpr float kBaseSize = 512.0f;
    static constexpr uint32_t kReserved = 8192;
    static constexpr uint32_t kMaxReceiverTriangles = 16384;
    static constexpr int32_t kLevels = 4;  // levels 0, 1, 2 and the extra downward one

    struct MapRecord {
        hostgpu::Texture* texture = nullptr;
        wsVisualShadowContext* caster = nullptr;
        float extent = 1.0f;
        uint8_t singleMap = 0;
        int32_t groupKey = -1;
    };
    struct ReceiverTriangle {
        elVec3 corners[3];
        float facing = 1.0f;
    };
    struct ReceiverDraw {
        wsGeometryLock lock;
        int32_t mapIndex = -1;
        uint32_t triangles = 0;
        uint32_t channel = 0;
    };
    // What the manager asks of a caster, read from its snapshot of a frame half.
    struct Caster {
        bool singleMap = false;
        bool perspective = false;
        int32_t groupKey = -1;
        elVec3 position{0, 0, 0};
        float radius = 1.0f;
        int32_t levels = 1;
        bool extraLevel = false;
        elVec3 lightDirection[3];
        float height = 1.0f;
        float minimumExtent = 0.0f;
    };
    // One level's light view of a group.
    struct LevelView {
        elVec3 eye{0, 0, 0};
        elVec3 forward{0, -1, 0};
        float nearPlane = 0.1f;
        float farPlane = 1000.0f;
    };
    // A vertex of the receiver geometry: position, map coordinates, colour.
    struct Vertex {
        float x, y, z;
        float u, v;
        uint32_t colour;
    };

    // The caster's answers; tests and the visual side may replace it.
    static Caster (*casterOf)(wsVisualShadowContext& context, uint32_t frame);
    // A receiver's triangles within `radius` of a world point (null: none).
    static void (*receiverTriangles)(wsVisualShadowContext& caster, uint32_t frame, const elVec3& centre, float radius,
                                     std::vector<elCollisionTriangleInfo>& out);

    explicit wsShadowManager(wsRenderDevice& device);
    ~wsShadowManager() override;

    // Level set-up and release.
    bool createShadowMaps(int32_t count);
    void releaseShadowMaps();
    bool createResources(int32_t count) override { return createShadowMaps(count); }
    void releaseResources() override { releaseShadowMaps(); }
    // Releases the maps, takes the scale and makes them again; on a failure
    // with `fallback` the previous scale comes back and the answer is false.
    bool setShadowMapScale(float scale, bool fallback) override;
    static uint32_t mapSizeFor(float scale);
    void onLost() override;
    bool onReset() override;

    // Once per frame before the views.
    void renderShadowMaps(wsFrameContextList& casters, uint32_t frame) override;
    // While a view that asks for shadows is drawn.
    void drawShadowReceivers(wsRenderView& view, uint32_t frame, wsContextList& casters);
    void renderViewShadowMaps(wsRenderView& view, uint32_t frame, wsContextList& casters) override {
        drawShadowReceivers(view, frame, casters);
    }
    float shadowMapScale() const override { return scale; }

    // The light views of the group starting at `first` (of `count` casters
    // with its key); returns the group's extent.
    float setupCasterGroup(LevelView (&views)[kLevels], int32_t& levels, const std::vector<Caster>& group);
    // The alpha of a receiver corner: colour alpha x fade, weakened on
    // triangles that face the light less than 0.9.
    static uint32_t receiverAlpha(float colourAlpha, float fade, float facing);

    // wsShadowMapSource
    int32_t currentMapId() const override { return int32_t(frameCounter); }
    uint32_t mapCount() const override { return uint32_t(maps.size()); }
    hostgpu::Texture* mapTexture(uint32_t index) const override { return index < maps.size() ? maps[index].texture : nullptr; }

    const std::vector<MapRecord>& mapList() const { return maps; }
    uint32_t frame() const { return frameCounter; }
    bool overflowed() const { return overflow != 0; }
    // Groups drawn and casters drawn in the last renderShadowMaps.
    uint32_t groupsDrawn = 0;
    uint32_t castersDrawn = 0;
    uint32_t receiverTrianglesBuilt = 0;

private:
    hostgpu::Texture* createMap();
    void gatherReceivers(wsVisualShadowContext& caster, uint32_t frame, const Caster& info, float extent);

    wsRenderDevice& rd;
    std::vector<MapRecord> maps;
    std::vector<ReceiverTriangle> triangles;
    std::vector<elCollisionTriangleInfo> work;
    std::vector<ReceiverDraw> draws;
    uint32_t frameCounter = 0;
    float scale = 1.0f;
    uint8_t overflow = 0;
};

// wsVisual2dContext: draws one sprite visual. On the game thread syncFrame
// advances the sprite's frame animation, copies the visual into the
// snapshot of the frame half being recorded and appends one draw item; on
// the render thread draw builds the quads (or the polygon) in the dynamic
// geometry buffer and draws them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual2d.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/capture/drawlist.h"
#include "platform/win/graphics/device/visualcontext.h"
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"
#include "platform/win/visual/resources/textureset.h"

struct ws2dChildQuad {
    float uv[4];  // left U, top V, right U, bottom V
    float x, y, width, height;
    uint8_t alternativeOrigin;
};

struct ws2dSnapshot {
    uint8_t additive = 0;
    uint8_t firstLayer = 0;
    uint8_t secondLayer = 0;
    uint8_t scaleAboutPivot = 0;
    uint8_t rotateAboutPivot = 0;
    uint8_t hasGroup = 0;
    uint8_t projected = 0;
    uint8_t groupFlip = 0;
    uint8_t eighthFlag = 0;
    uint8_t ninthFlag = 0;
    uint8_t depthTest = 0;
    uint8_t cullClockwise = 0;
    uint8_t cullCounterClockwise = 0;
    uint8_t pixelSpace = 0;
    int32_t renderOrder = 0;
    float position[2] = {0, 0};
    float cellSize[2] = {1, 1};
    float scale[2] = {1, 1};
    float scalePivot[2] = {0, 0};
    float rotationPivot[2] = {0, 0};
    float uv[4] = {0, 0, 1, 1};
    int32_t anchor = 0;
    float rotation = 0;
    int32_t colourMode = 0;
    float colourA[4] = {1, 1, 1, 1};
    float colourB[4] = {1, 1, 1, 1};
    float tint[4] = {1, 1, 1, 1};
    elMatrix43 groupTransform;
    vectorfast<ws2dChildQuad> children;
    hostgpu::Matrix projection = hostgpu::Matrix::identity();
    vectorfast<elVisual2d::polygonPoint> polygon;
    int32_t polygonMode = 0;
    float uvTransform[6] = {1, 0, 0, 0, 0, 0};  // rotation-scale pair, pivot, offset
    int32_t addressU = 0, addressV = 0;
    int32_t textMode = 0, textModeParameter = 0;
    wsTexture* texture = nullptr;
    float backdropFade = 0;
    // Kept only while window pictures are asked for (wsDrawList::keepNames):
    // the names and text the picture's draw list shows.
    std::string textureSetName, textureName;
    std::string spelled;
    int32_t fontIndex = -1;
    int32_t missingGlyphs = 0;
};

// One vertex of the dynamic buffer's format 4.
struct ws2dVertex {
    float x, y, z, u, v;
    uint32_t colour;  // A << 24 | R << 16 | G << 8 | B
};

class wsVisual2dContext : public wsVisualContext, public wsLostDeviceCallback {
    EL_BLOCK_POOLED(wsVisual2dContext, elPoolId::wsVisual2dContext)
public:
    explicit wsVisual2dContext(elVisual2d* visual);
    ~wsVisual2dContext() override;

    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                   vectorfast<wsDrawItem>& items) override;
    void draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) override;
    void onLost() override {}
    bool onReset() override { return true; }

    void advanceFrameAnimation();
    // The names and text of the visual into a snapshot, for the draw list.
    void keepNames(ws2dSnapshot& s) const;
    // The frame's record of a sprite whose texture was not found.
    bool syncMissingTexture(uint32_t frame, vectorfast<wsDrawItem>& items);

    // The quads of a snapshot: 4 vertices per quad (sprite, then one per
    // child), top-left, top-right, bottom-right, bottom-left. `texWidth` and
    // `texHeight` are the texture's size in pixels. Answers the quad count;
    // `out` has room for 4 x (1 + children) vertices.
    static uint32_t buildQuads(const ws2dSnapshot& s, float texWidth, float texHeight, ws2dVertex* out);
    // The polygon's vertices and triangle indices; the index count.
    static uint32_t buildPolygon(const ws2dSnapshot& s, ws2dVertex* vertices, uint32_t* indices,
                                 uint32_t firstVertex);
    static uint32_t polygonIndexCount(uint32_t points, int32_t mode);
    // Shader kind by text mode and additive flag.
    static uint32_t shaderKind(int32_t textMode, bool additive);
    // Adds what a snapshot draws to a window picture's draw list: a text run
    // (a chain laid out by a font) as one text with its glyphs' bounds and
    // facing, anything else as one sprite, in pixels of the game area.
    static void addToDrawList(wsDrawList& list, const ws2dSnapshot& s, const char* viewName);
    // Orthographic matrix over a rectangle: x left..right to -1..1, y top..bottom
    // to 1..-1, z (depth -10 to 100) by z / 110 + 1 / 11.
    static hostgpu::Matrix orthographic(float left, float top, float right, float bottom);

    // Off when the render device does not run the 1280 x 720 virtual screen:
    // every sprite is then in pixel space.
    static inline bool virtualScreen = true;

    elTextureResource sheet;
    elTextureResource textureName;
    elVisual2d* visual;
    wsTextureSetHandle textureSet;
    wsTexture* texture = nullptr;
    ws2dSnapshot snapshots[2];
    float animationTime = 0;
    int32_t animationFrame = 0;
};
EL_BLOCK_POOL_BIND(wsVisual2dContext)

// The 2D sprite visual of the HUD, the menus and the UI text: a texture from
// a texture set with a position, scale, UV rectangle and colour, an optional
// frame grid for sprite sheets, an optional texture-coordinate transform, an
// optional group that draws it through a 3D camera, and an optional chain of
// child quads (the glyphs of a text run). The setters record what changed in
// a change mask; the 2D context copies the whole record every frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual.h"

class elCamera;

class elVisual2d : public elVisual {
    EL_BLOCK_POOLED(elVisual2d, elPoolId::elVisual2d)
public:
    // Change-mask bits.
    static constexpr uint32_t kChangedPosition = 0x1;
    static constexpr uint32_t kChangedScale = 0x8;
    static constexpr uint32_t kChangedCellSize = 0x20;
    static constexpr uint32_t kChangedUvMin = 0x40;
    static constexpr uint32_t kChangedUvMax = 0x80;
    static constexpr uint32_t kChangedColour = 0x100;
    static constexpr uint32_t kChangedTextureSet = 0x800;
    static constexpr uint32_t kChangedTexture = 0x1000;
    static constexpr uint32_t kChangedChild = 0x4000;
    static constexpr uint32_t kChangedFrame = 0x8000;

    // Places a group's sprites in a camera's projection.
    class group : public virtual elSSPBase {
        EL_BLOCK_POOLED(group, elPoolId::elVisual2d_group)
    public:
        elSSP<elCamera> camera;
        elMatrix43 transform;
        float colour[4] = {1, 1, 1, 1};
        uint8_t unused[4] = {0, 0, 0, 0};
        uint8_t depthTest = 0;
        uint8_t cullClockwise = 0;
        uint8_t cullCounterClockwise = 0;
        uint8_t flip = 1;  // mirrors the group's vertical axis
    };

    // One quad of a chain (a glyph of a text run).
    class child : public virtual elSSPBase {
        EL_BLOCK_POOLED(child, elPoolId::elVisual2d_child)
    public:
        ~child() override;
        float uv[4] = {0, 0, 0, 0};  // left U, top V, right U, bottom V
        float x = 0, y = 0;          // offset in UI units: from the previous child, or
        uint8_t alternativeOrigin = 0;  // when set (a line start) from the visual's position
        float width = 0, height = 0;  // fractions of the texture size
        elSSP<child> next;
    };

    struct polygonPoint {
        float x = 0, y = 0;
        uint32_t colour = 0xFFFFFFFFu;  // packed RGBA
        float u = 0, v = 0;
    };
    enum polygonMode : int32_t { polygonStrip = 0, polygonFan = 1, polygonList = 2 };

    elVisual2d();
    elVisual2d(const elTextureResource& set, const elTextureResource& name);
    ~elVisual2d() override;

    void setTextureSet(const elTextureResource& token);
    void setTexture(const elTextureResource& token);
    // Each raises its bit only when the value changes.
    void setPosition(float x, float y);
    void setScale(float x, float y);
    void setColour(float r, float g, float b, float a);
    void setAlpha(float a);
    void setUvMin(float u, float v);
    void setUvMax(float u, float v);
    void setGroup(group* g) { spriteGroup = g; }
    // Replaces the chain; a chain dropped for none is taken apart link by
    // link, however long it is.
    void setChild(child* chain);
    // Columns or rows below 1 count as 1.
    void setFrameGrid(int32_t rows, int32_t columns);
    // Frame -1 selects the whole texture.
    void setFrame(int32_t frame, bool force = false);
    void setFrameAnim(int32_t firstFrame, int32_t lastFrame, float secondsPerFrame);
    void setFrameRegion(const elVec2& lower, const elVec2& upper);
    void flipUv(bool horizontal, bool vertical);
    void setUvTransform(const elVec2& offset, const elVec2& pivot, float a, float b);

    elTextureResource textureSet;  // the sheet: "graphics/<set>/batchTextures.brres"
    elTextureResource texture;     // the texture's name inside the set
    elVec2 position{0, 0};
    elVec2 scale{1, 1};
    elVec2 cellSize{1, 1};
    elVec2 uvMin{0, 0};
    elVec2 uvMax{1, 1};
    elVec4 colour{1, 1, 1, 1};
    elVec4 colourB{1, 1, 1, 1};
    int32_t anchor = 0;  // which of nine points (0-8) the position names
    elSSP<group> spriteGroup;
    elSSP<child> children;
    // Drawing settings.
    int32_t colourMode = 0;  // 0 flat, 1 left-to-right gradient, 2 top-to-bottom
    float rotation = 0;
    uint8_t rotateAboutPivot = 0;
    elVec2 rotationPivot{0, 0};
    uint8_t scaleAboutPivot = 0;
    elVec2 scalePivot{0, 0};
    uint8_t firstLayer = 0;
    uint8_t secondLayer = 0;
    uint8_t thirdFlag = 0;
    uint8_t fourthFlag = 0;
    uint8_t additive = 0;
    uint8_t backdropFadeOn = 0;
    uint8_t seventhFlag = 0;
    uint8_t eighthFlag = 1;
    uint8_t ninthFlag = 0;
    uint8_t pixelSpace = 0;
    int32_t values[3] = {0, 0, 1};
    float backdropFade = 0;  // positive toward white, negative toward black
    float frameCellWidth = 1.0f;
    float frameCellHeight = 1.0f;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t frame = -1;
    int32_t animWord = -1;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    float secondsPerFrame = 0;
    vectorfast<polygonPoint> polygon;
    int32_t polygonMode = polygonStrip;
    elVec2 uvOffset{0, 0};
    elVec2 uvPivot{0, 0};
    float uvRotationScale[2] = {1.0f, 0.0f};
    uint8_t uvTransformActive = 0;
    int32_t addressU = 0;  // 1 wraps, other values clamp
    int32_t addressV = 0;
    int32_t textMode = 0;
    int32_t textModeParameter = 0;
    elVec2 regionLower{-1, -1};
    elVec2 regionUpper{-1, -1};
    uint32_t changeMask = 0xFFFF;
    // What a glyph chain spells, kept by the font that laid it out so that a
    // picture's draw list can name its texts: the text, the font's index and
    // how many of its characters the font has no glyph for.
    std::string laidOutText;
    int32_t fontIndex = -1;
    int32_t missingGlyphs = 0;

private:
    bool hasRegion() const { return regionLower.x >= 0.0f; }
};
EL_BLOCK_POOL_BIND(elVisual2d)
inline const bool elVisual2dGroup_poolBound =
    elPoolTable::bind(elVisual2d::group::kPoolId, sizeof(elVisual2d::group));
inline const bool elVisual2dChild_poolBound =
    elPoolTable::bind(elVisual2d::child::kPoolId, sizeof(elVisual2d::child));

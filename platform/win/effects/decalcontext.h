// wsDecalContext: the rendering context of a decal, a textured square
// projected onto the level's triangles (scorch marks, painted marks, prop
// shadows). The game thread snapshots the decal per frame half; the render
// thread rebuilds the projected triangles of a half only when the decal
// changed, then draws them blended with its view.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "platform/win/graphics/device/visualcontext.h"

class elSSPBase;
class elVisual;
class elVisualDecal;
class wsGraphicsDevice;
class wsTextureSet;
struct wsTexture;

// One projected triangle: corners already lifted 0.01 along the source
// triangle's normal, then each corner's texture coordinates.
struct wsDecalTriangle {
    float corners[3][3];
    float uv[3][2];
};
static_assert(sizeof(wsDecalTriangle) == 60, "60-byte decal triangle");

class wsDecalContext : public wsVisualContext {
public:
    // What one frame half draws with.
    struct Snapshot {
        uint32_t colour = 0xFFFFFFFFu;
        elMatrix43 transform;
        float rotation = 0.0f;
        float radius = 1.0f;
        elVec3 direction{1.0f, 0.0f, 0.0f};
        elVec3 centre{0.0f, 0.0f, 0.0f};
        elSSPBase* target = nullptr;
        int32_t blendMode = 0;
    };
    // The decal's own settings, as the visual carries them.
    struct Settings {
        elMatrix43 transform;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        elVec3 direction{1.0f, 0.0f, 0.0f};
        elVec3 centre{0.0f, 0.0f, 0.0f};
        int32_t blendMode = 0;
        float rotation = 0.0f;
        float radius = 1.0f;
        elSSPBase* target = nullptr;
        uint8_t changed = 1;
    };
    // The triangles of a target within a sphere, with unit normals; a
    // surface value with bit 7 set marks a triangle never decorated. `work`
    // is the context's own index list (render thread).
    using TriangleQuery = void (*)(elSSPBase* target, const elVec3& centre, float radius,
                                   std::vector<elCollisionTriangleInfo>& out, std::vector<uint32_t>& work);
    // The query in use: collisionTriangles unless a test installs its own.
    static TriangleQuery triangleQuery;
    // The triangles of a collision triangle mesh target; any other target
    // gives none.
    static void collisionTriangles(elSSPBase* target, const elVec3& centre, float radius,
                                   std::vector<elCollisionTriangleInfo>& out, std::vector<uint32_t>& work);

    // Registers in the decal registry; loads the texture set (texture named
    // by `textureName`, or the first) when `textureSet` is valid.
    wsDecalContext(const elModelResource& textureSet, const elModelResource& textureName, elVisualDecal* decal = nullptr);
    ~wsDecalContext() override;

    // Game thread. False without a texture: the decal is never listed.
    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView, vectorfast<wsDrawItem>& items) override;
    // The same with explicit settings and frame number (the visual's values
    // pass through here).
    bool syncSettings(uint32_t frame, Settings& settings, uint32_t frameNumber, const elVec3& eye, vectorfast<wsDrawItem>& items);
    void draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) override;

    // Render thread, before the views: rebuilds the stale decals of the
    // frame whose blend mode is 0 or 2.
    static void updateAll(std::vector<wsVisualContext*>& decals, uint32_t frame);
    // The triangle count of that frame half after rebuilding it when stale.
    uint32_t rebuildTriangles(uint32_t frame);
    // How the projection runs: the best form this processor has, or one
    // named (tests hold the forms against each other). Every form gives
    // the same bits; a form the processor lacks falls back to the next.
    enum class ProjectionPath { best, plain, sse2, avx };
    // The projection of source triangles with the settings of a snapshot,
    // appended to `out`.
    static void projectTriangles(const Snapshot& snapshot, const std::vector<elCollisionTriangleInfo>& source,
                                 std::vector<wsDecalTriangle>& out, ProjectionPath path = ProjectionPath::best);

    const std::vector<wsDecalTriangle>& triangles(uint32_t frame) const { return lists[frame & 1]; }
    const Snapshot& snapshot(uint32_t frame) const { return snapshots[frame & 1]; }
    Snapshot& snapshot(uint32_t frame) { return snapshots[frame & 1]; }
    uint8_t rebuildFlag(uint32_t frame) const { return rebuildFlags[frame & 1]; }
    void setRebuildFlag(uint32_t frame, uint8_t value) { rebuildFlags[frame & 1] = value; }
    uint32_t rebuildCount = 0;
    // The texture drawn (null: the decal is never listed); tests may set their own.
    wsTexture* texture = nullptr;

    // Installs the maker for decal visuals.
    static void installMaker(wsGraphicsDevice& device);
    // The graphics device's frame hook for the decal list.
    static void updateDecalViews(std::vector<wsVisualContext*>& decals, uint32_t buffer) { updateAll(decals, buffer); }

private:
    elVisualDecal* decal = nullptr;
    std::vector<wsDecalTriangle> lists[2];
    uint8_t rebuildFlags[2] = {1, 1};
    uint8_t previousChanged = 1;
    uint32_t lastFrame = 0x7FFFFFFFu;
    elSSP<wsTextureSet> textureSet;
    Snapshot snapshots[2];
    std::vector<elCollisionTriangleInfo> scratch;
    std::vector<uint32_t> work;
};

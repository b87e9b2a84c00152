// wsParticleContext: how a particle becomes a quad. At the end of each
// recorded frame the context copies its visual's particle pool and drawing
// settings into one of two snapshots and records one draw item per view that
// draws particles; on the render thread it turns every live particle of that
// snapshot into a camera-facing quad (or triangle) in the dynamic geometry
// buffer and draws them all with one indexed call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/effects/particle.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/visual/contexts/customcontext.h"

class wsGraphicsDevice;

class wsParticleContext : public wsCustomContextBase {
    EL_BLOCK_POOLED(wsParticleContext, elPoolId::wsParticleContext)
public:
    struct FrameSnapshot {
        std::vector<elParticle> particles;
        std::vector<uint32_t> aliveBits;
        std::vector<uint32_t> groupBits;
        float tint[4] = {1, 1, 1, 1};
        elVec3 offset{0, 0, 0};
        float softness = 1.0f;
        float softParam = 1.0f;
        float fadeStartSize = 0.4f;
        float maxScreenSize = 0.5f;
        bool additive = false;
        bool triangleMode = false;
        bool twoUvSets = false;
        bool soft = false;
        bool screenSizeLimit = true;
    };

    // What one drawing of a snapshot needs besides the snapshot.
    struct DrawSetup {
        elMatrix43 camera;                // the view camera: rows side, up, forward, position
        hostgpu::Matrix viewProjection;   // for the screen-size limit
        bool limitActive = true;          // false while a tiled capture runs
        float halfTexelU = 0.0f, halfTexelV = 0.0f;
    };

    explicit wsParticleContext(elVisualParticle* visual);
    ~wsParticleContext() override;

    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                   vectorfast<wsDrawItem>& items) override;
    void draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) override;

    // The particle system the visual draws, or null.
    elParticleSystem* system() const;
    const FrameSnapshot& snapshot(uint32_t frame) const { return frames[frame & 1]; }

    // ---- the rules, open to tests --------------------------------------------
    // Order term of a render order: its low byte, times 16 unless the order
    // lies between -65535 and -1.
    static uint32_t orderTerm(int32_t renderOrder);
    static uint32_t shaderNumber(bool twoUvSets, bool soft, bool hasShaderParams, bool playerView);
    static uint64_t sortKey(int32_t renderOrder, uint32_t shader, int32_t textureId);
    // Live particles of a snapshot, walking by group words.
    static uint32_t countLive(const FrameSnapshot& s);
    // Writes the vertices (format 5 with two sets, else 4) and then the
    // indices of the drawn particles, indices offset by `firstVertex`;
    // answers the particles drawn. Skipped particles leave no gap in the
    // indices and their share of the vertex range unwritten.
    static uint32_t buildGeometry(const FrameSnapshot& s, const DrawSetup& setup, void* vertices, uint32_t* indices,
                                  uint32_t firstVertex);

    elVisualParticle* particleVisual;
    // The optional shader-parameter object of the visual's drawing: while one is
    // held, plain particles draw with shader 9 instead of 8.
    elSSP<elSSPBase> shaderParameters;
    FrameSnapshot frames[2];
};
EL_BLOCK_POOL_BIND(wsParticleContext)

// Installs the particle context maker into the device's context makers.
void wsInstallParticleContextMaker(wsGraphicsDevice& device);

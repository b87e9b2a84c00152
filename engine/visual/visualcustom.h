// Custom visuals: a textured mesh game code builds itself (elVisualCustom) and
// the particle visual an effect draws through (elVisualParticle).
#pragma once

#include "engine/core/math/vec.h"
#include "engine/core/memory/objcounter.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual.h"

class elVisualCustomBase : public elVisual {
public:
    elVisualCustomBase();
    ~elVisualCustomBase() override;

    // Texture sets load "graphics/%s/batchTextures.brres"; the model name
    // gives the visual a model context that serves as its shadow source.
    elModelResource textureSet1;
    elModelResource texture1;
    elModelResource textureSet2;
    elModelResource texture2;
    elModelResource model;
    float colour[4] = {1, 1, 1, 1};
    elVec3 position{0, 0, 0};
    elVec3 ones1{1, 1, 1};
    elVec3 shadowCentre{0, 0, 0};
    elVec3 ones2{1, 1, 1};
    float shadowRadius = 350.0f;
    float value1 = 0.4f;
    float value2 = 0.5f;
    int32_t word = -1;
    // The first makes the shadow centre follow the first view's eye, the
    // second draws the mesh additively.
    uint8_t flags[10] = {};
    uint8_t lastFlag = 1;
};

class elVisualCustom : public elVisualCustomBase {
    EL_BLOCK_POOLED(elVisualCustom, elPoolId::elVisualCustom)
public:
    struct vertex {
        float x, y, z, u, v;
        uint32_t colour;
    };
    struct triangle {
        uint32_t index[3];
    };

    elVisualCustom();

    vectorfast<vertex> vertices;
    vectorfast<triangle> triangles;  // none draws nothing
};
EL_BLOCK_POOL_BIND(elVisualCustom)

class elVisualParticle : public elVisualCustomBase, public elObjCounter<elVisualParticle> {
    EL_BLOCK_POOLED(elVisualParticle, elPoolId::elVisualParticle)
public:
    elVisualParticle();
    ~elVisualParticle() override;

    void setParticleSystem(elSSPBase* system) { particleSystem = system; }
    elSSP<elSSPBase> getParticleSystem() const { return particleSystem; }

    // The effect's particle system; released with the visual.
    elSSP<elSSPBase> particleSystem;

    // Drawing settings the particle context copies each frame.
    float softness = 1.0f;
    float softParam = 1.0f;
    float fadeStartSize = 0.4f;  // screen share where large particles start to fade
    float maxScreenSize = 0.5f;  // screen share above which they are not drawn
    uint8_t additive = 0;
    uint8_t triangleMode = 0;
    uint8_t twoUvSets = 0;
    uint8_t soft = 0;
    uint8_t screenSizeLimit = 1;
};
EL_BLOCK_POOL_BIND(elVisualParticle)

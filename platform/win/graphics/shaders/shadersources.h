// What the shaders read from their neighbours, as narrow interfaces: the
// visual's shadow context and override record, the shadow-map renderer, the
// post-processing manager's targets and a model's animated mesh properties.
// The visual and effects sides install the answers; with none installed the
// shaders draw with their defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/deviceresourcequeue.h"

// The visual's shadow context: where the shadow object is, how big, and
// which shadow map holds it.
struct wsShadowObject {
    float position[3] = {0, 0, 0};
    float radius = 1.0f;
    int32_t mapId = -1;
    int32_t mapIndex = -1;
};

// A texture taken from a texture set that stays held while the texture is
// in use; the device texture appears in the entry once the render thread
// has made it.
struct wsHeldTexture {
    void* set = nullptr;
    wsTextureEntry* entry = nullptr;
    hostgpu::Texture* current() const { return entry ? entry->texture : nullptr; }
};

// The fields of a visual's material override record the general 3D shaders
// read or write.
struct wsShaderOverrides {
    float projectionTransform[4] = {1, 0, 0, 1};
    float projectionOffset[2] = {0, 0};
    float lightIntensity = 1.0f;
    float dynamicColour[4] = {1, 1, 1, 1};
    // Written by the sky's occlusion query: visible pixels of the last result.
    uint32_t occlusionPixels = 0;
    // Mud level of each damage piece (the dirt of the world surfaces) and
    // the dirt colour.
    std::vector<float> mudLevels;
    float dirtColour[4] = {0.7f, 0.6f, 0.3f, 1.0f};
    // The view tag whose target a surface reflects; -1 for none.
    int32_t reflectionView = -1;
    // Four point lights: world positions, fall-off distances, colours and
    // the attenuation exponent.
    float pointLightAttenuation = 0.0f;
    float pointLightFalloff[4] = {};
    float pointLightDiffuse[4][4] = {};
    float pointLightSpecular[4][4] = {};
    float pointLightPositions[4][3] = {};
    // Lamp colours 0xRRGGBBAA (the first the brake lamp), wheel blur 0..255
    // and texture scroll (front, rear).
    uint32_t lampColours[4] = {0xFF000000u, 0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u};
    uint8_t wheelBlur[2] = {0, 0};
    float wheelScroll[2] = {0, 0};
    // Bare-metal colours: the first blended towards the second.
    bool metalOverride = false;
    float metalColours[2][4] = {};
    float metalBlend = 0.0f;

    // The car's paint and livery.
    // Texture names of the four paint layers, looked up in the paint set.
    std::string paintTextureNames[4];
    // The livery set the body shows, loaded again while the flag is set.
    int32_t liveryNumber = 0;
    bool liveryChanged = true;
    // Scratch level of each damage piece, beside `mudLevels`.
    std::vector<float> scratchLevels;
    // Per skinned mesh, the damage piece of each joint.
    std::vector<std::vector<int32_t>> pieceJoints;
    float paintColours[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float specularColour[4] = {1, 1, 1, 1};
    float reflectionAmbient = 0.15f;
    float reflectionFalloff = 0.75f;
    float reflectionStrength = 0.4f;
    float reflectionHDR[2] = {0, 1};
    float specularPower = 16.0f;
    float specularScale = 1.0f;
    float tightness = 0.0f;
    float tightness2 = 0.0f;
    bool paintOverride = false;
    bool reflectionOverride = false;
    // The decal set: folder number (-1 none) and variant letter, loaded again
    // while the flag is set.
    int32_t decalFolder = -1;
    int32_t decalVariant = 0;
    bool decalChanged = false;
    // Light overrides: bit 1, 2 or 4 takes light 1, 2 or 3 from here.
    uint32_t lightOverrideMask = 0;
    float lightDirectionOverrides[3][3] = {};
    float lightDiffuseOverrides[3][4] = {};
    float lightSpecularOverrides[3][4] = {};
    // Loaded by the livery shaders (empty: none).
    wsHeldTexture liveryTexture, effectsTexture, decalTexture;
};

// The shadow-map renderer: the map being drawn and the map textures.
class wsShadowMapSource {
public:
    virtual ~wsShadowMapSource() = default;
    virtual int32_t currentMapId() const = 0;
    virtual uint32_t mapCount() const = 0;
    virtual hostgpu::Texture* mapTexture(uint32_t index) const = 0;
};

struct elViewTargetRequest;

// The post-processing manager's targets.
class wsPostEffectTargets {
public:
    virtual ~wsPostEffectTargets() = default;
    // Width and height of the full-size target.
    virtual void targetSize(uint32_t& width, uint32_t& height) const = 0;
    // The full-size target's texture (borrowed by some shaders).
    virtual hostgpu::Texture* firstTargetTexture() const = 0;
    // The target of a view tag: none for 12 or more, or without one.
    virtual hostgpu::Texture* viewTagTexture(int32_t viewTag) const = 0;
    // The scale a player's views are drawn at (1 without a target entry).
    virtual float playerScale(int32_t playerIndex) const = 0;
    // Level set-up: the render-to-texture views' wishes become target pairs
    // (a creation that fails leaves its texture null); level unload lets them go.
    virtual void setUpLevel(const elViewTargetRequest* /*requests*/, int32_t /*count*/) {}
    virtual void releaseLevel() {}
    // The texture sets the passes read from the packs: the device starts
    // before the packs are mounted, so they are loaded once they are.
    virtual void loadPackTextures() {}
    // The post-effect quality the settings file and the quality command set.
    virtual int32_t quality() const { return 0; }
    virtual void setQuality(int32_t /*value*/) {}
    // The effects the display settings allow (bits as the post-effect
    // renderer names them); captures narrow it for their time.
    virtual uint32_t effectMask() const { return 0xFFFFFFFFu; }
    virtual void setEffectMask(uint32_t /*mask*/) {}
    // The motion-blur mask texture, or none.
    virtual hostgpu::Texture* motionBlurMask() const { return nullptr; }
};

// A model's animated mesh properties (property 3 is the mesh alpha;
// animation flag 8 marks it animated) and texture animation.
class wsMeshAnimationSource {
public:
    virtual ~wsMeshAnimationSource() = default;
    virtual uint32_t meshAnimationFlags(uint32_t mesh) const = 0;
    // The property sampled at the time, looping.
    virtual float sampleMeshProperty(uint32_t mesh, uint32_t property, float time) const = 0;
    // The mesh's 2x2 texture matrix and translation at the time; false
    // without a texture animation.
    virtual bool sampleTextureAnimation(uint32_t /*mesh*/, float /*time*/, float* /*transform4*/, float* /*translation2*/) const {
        return false;
    }
};

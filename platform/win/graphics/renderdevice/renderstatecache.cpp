// Cached setters of device state: a value reaches the device only when it differs.
#include <cstring>

#include "platform/win/graphics/renderdevice/renderdevice.h"

using namespace hostgpu;

// A state index at or past kRenderStateCount is dropped without reaching the device. Otherwise the
// cache holds the last value sent, so repeating a value costs no device call.
void wsRenderDevice::setRenderState(uint32_t state, uint32_t value) {
    if (state >= kRenderStateCount || renderStateCache[state] == value) return;
    renderStateCache[state] = value;
    device->setRenderState(state, value);
}

// Each of the five sampler fields is compared and sent on its own, so a call that changes only the
// mip filter issues one device call.
void wsRenderDevice::setSamplerFilter(uint32_t stage, uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter, float lodBias,
                                      uint32_t maxAnisotropy) {
    if (stage >= kSamplerStages) return;
    if (samplerMinFilter[stage] != minFilter) {
        samplerMinFilter[stage] = minFilter;
        device->setSamplerState(stage, SAMP_MINFILTER, minFilter);
    }
    if (samplerMagFilter[stage] != magFilter) {
        samplerMagFilter[stage] = magFilter;
        device->setSamplerState(stage, SAMP_MAGFILTER, magFilter);
    }
    if (samplerMipFilter[stage] != mipFilter) {
        samplerMipFilter[stage] = mipFilter;
        device->setSamplerState(stage, SAMP_MIPFILTER, mipFilter);
    }
    if (samplerLodBias[stage] != lodBias) {
        samplerLodBias[stage] = lodBias;
        // The device takes the bias as a 32-bit word, so the float's bit pattern is copied
        // unchanged rather than converted numerically; a plain cast would send 0.5f as 0.
        uint32_t bits;
        std::memcpy(&bits, &lodBias, 4);
        device->setSamplerState(stage, SAMP_MIPMAPLODBIAS, bits);
    }
    // The clamp comes before the comparison, so the cache holds the clamped value. With a limit of
    // 16, asking for 16 and then 32 sends only once.
    if (maxAnisotropy > maxAnisotropyLimit) maxAnisotropy = maxAnisotropyLimit;
    if (samplerMaxAnisotropy[stage] != maxAnisotropy) {
        samplerMaxAnisotropy[stage] = maxAnisotropy;
        device->setSamplerState(stage, SAMP_MAXANISOTROPY, maxAnisotropy);
    }
}

void wsRenderDevice::setSamplerAddress(uint32_t stage, uint32_t addressU, uint32_t addressVW) {
    if (stage >= kSamplerStages) return;
    if (samplerAddressU[stage] != addressU) {
        samplerAddressU[stage] = addressU;
        device->setSamplerState(stage, SAMP_ADDRESSU, addressU);
    }
    // V and W share one cached value, so a change always sends both states together.
    if (samplerAddressVW[stage] != addressVW) {
        samplerAddressVW[stage] = addressVW;
        device->setSamplerState(stage, SAMP_ADDRESSV, addressVW);
        device->setSamplerState(stage, SAMP_ADDRESSW, addressVW);
    }
}

void wsRenderDevice::setTexture(uint32_t stage, Texture* texture) {
    if (stage >= kSamplerStages || textureCache[stage] == texture) return;
    device->setTexture(stage, texture);
    textureCache[stage] = texture;
}

// The device is told only for stages that hold a texture, and only when a device exists. The cache
// is cleared in every case, so the next setTexture on any stage reaches the device.
void wsRenderDevice::unbindTextures() {
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        if (textureCache[stage] && device) device->setTexture(stage, nullptr);
        textureCache[stage] = nullptr;
    }
}

void wsRenderDevice::setGeometryStreams(VertexBuffer* vertexBuffer, uint32_t stride, IndexBuffer* indexBuffer, int32_t formatIndex) {
    // Buffer and stride are cached as a pair, so a stride change alone rebinds the same buffer to
    // stream 0 at offset 0.
    if (boundVertexBuffer != vertexBuffer || boundStride != stride) {
        boundVertexBuffer = vertexBuffer;
        boundStride = stride;
        device->setStreamSource(0, vertexBuffer, 0, stride);
    }
    if (boundIndexBuffer != indexBuffer) {
        boundIndexBuffer = indexBuffer;
        device->setIndices(indexBuffer);
    }
    if (boundFormatIndex != formatIndex) {
        boundFormatIndex = formatIndex;
        // A negative or out-of-range index sets a null declaration, but the index is still cached,
        // so passing -1 twice sends null only once.
        const bool known = formatIndex >= 0 && uint32_t(formatIndex) < kVertexFormatCount;
        device->setVertexDeclaration(known ? vertexDeclarations[formatIndex] : nullptr);
    }
}

// Each entry pushed here is released and removed by popRenderTarget, so every save needs a
// matching pop.
void wsRenderDevice::saveRenderTargets() {
    wsRenderTargetPair pair{nullptr, nullptr};
    device->getRenderTarget(0, &pair.colour);
    device->getDepthStencilSurface(&pair.depth);
    renderTargetStack.push_back(pair);
}

void wsRenderDevice::pushRenderTarget(Texture* texture) {
    Surface* surface = nullptr;
    // With a null texture the colour target stays as it was, but depth is still unbound. The local
    // surface reference is released once it has been bound.
    if (texture) texture->getSurfaceLevel(0, &surface);
    saveRenderTargets();
    if (surface) device->setRenderTarget(0, surface);
    device->setDepthStencilSurface(nullptr);
    if (surface) surface->release();
}

void wsRenderDevice::popRenderTarget() {
    // An unpaired pop would read past the stack; it does nothing instead.
    if (renderTargetStack.empty()) return;
    wsRenderTargetPair pair = renderTargetStack.back();
    // The colour target is restored only when one was saved, while depth is restored even when
    // null. The references the entry held are released afterwards.
    if (pair.colour) {
        device->setRenderTarget(0, pair.colour);
        pair.colour->release();
    }
    device->setDepthStencilSurface(pair.depth);
    if (pair.depth) pair.depth->release();
    renderTargetStack.pop_back();
}

void wsRenderDevice::swapEffectTargets() {
    // The indices swap in every case; the device is rebound only when the new front surface
    // exists.
    const uint32_t current = effectTargetIndex[0];
    effectTargetIndex[0] = effectTargetIndex[1];
    effectTargetIndex[1] = current;
    if (Surface* surface = effectTargetSurfaces[effectTargetIndex[0]]) device->setRenderTarget(0, surface);
}

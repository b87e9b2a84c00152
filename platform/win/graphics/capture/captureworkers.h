// The offline passes' workers: one thread per processor computes a band of
// rows of the full capture image and writes each row into the pass's one
// output file under the shared lock. The pixel computations of the three
// passes (ambient occlusion, velocity blur with or without a velocity image,
// radial blur) read their inputs only through row caches.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/host/os/criticalsection.h"
#include "platform/win/core/hostfile.h"
#include "platform/win/graphics/capture/capturebmp.h"

struct wsRenderView;
struct wsViewEffects;

// The capture render view's settings the passes read, taken from its
// post-effect record.
struct wsCaptureEffectSettings {
    bool occlusionOn = false;
    float localOcclusion = 0.0f, localFalloff = 0.0f, globalOcclusion = 0.0f, globalFalloff = 0.0f;
    bool velocityBlurOn = false;
    float velocityScale = 0.0f, velocityPower = 0.0f, velocityAlpha = 0.0f;
    bool radialBlurOn = false;
    int32_t radialKind = 0;
    float radialAmount = 0.0f;
    float radialCentre[3] = {0.0f, 0.0f, 0.0f};
    float radialFirstWeight = 0.0f, radialDecay = 0.0f, radialLength = 0.0f;
};
wsCaptureEffectSettings captureEffectSettings(const wsViewEffects& effects);

// The matrices the passes read (row vectors, p x M).
struct wsCaptureMatrices {
    hostgpu::Matrix projection = hostgpu::Matrix::identity();
    hostgpu::Matrix inverseProjection = hostgpu::Matrix::identity();
    hostgpu::Matrix viewProjection = hostgpu::Matrix::identity();
    hostgpu::Matrix inverseViewProjection = hostgpu::Matrix::identity();
    hostgpu::Matrix previousViewProjection = hostgpu::Matrix::identity();
};
wsCaptureMatrices captureMatrices(const wsRenderView& view);

struct CaptureWorker {
    elSSP<wsHostFile> colourIn;
    elSSP<wsHostFile> depthIn;
    elSSP<wsHostFile> velocityIn;
    // Shared by all workers of a pass; workers use it without copying the handle.
    elSSP<wsHostFile> output;
    host::CriticalSection* lock = nullptr;
    const wsCaptureMatrices* matrices = nullptr;
    const wsCaptureEffectSettings* settings = nullptr;
    uint32_t width = 0, height = 0;
    uint32_t firstRow = 0, endRow = 0;
    std::atomic<int32_t>* rowsDone = nullptr;
    BmpRowCache* maskImage = nullptr;
};

// Thread entry points: 0 once the band is written, 0xFFFFFFFF at once when an
// input is missing or its headers are wrong (its band is then not written),
// or when an input's read fails (the rows after it are not written).
using wsCaptureWorkerFunction = uint32_t (*)(void* worker);
uint32_t ssaoWorker(void* worker);
uint32_t velocityBlurWorker(void* worker);
uint32_t cameraBlurWorker(void* worker);
uint32_t radialBlurWorker(void* worker);

// One pixel of each pass at (u, v) of a width x height image: the three
// result channels, in the colour's stored order.
void ssaoPixel(BmpRowCache& colour, BmpRowCache& depth, const wsCaptureMatrices& m, const wsCaptureEffectSettings& s, float u,
               float v, float out[3]);
void velocityBlurPixel(BmpRowCache& colour, BmpRowCache& depth, BmpRowCache& velocity, const wsCaptureMatrices& m,
                       const wsCaptureEffectSettings& s, uint32_t width, uint32_t height, float u, float v, float out[3]);
void cameraBlurPixel(BmpRowCache& colour, BmpRowCache& depth, BmpRowCache& mask, const wsCaptureMatrices& m,
                     const wsCaptureEffectSettings& s, float u, float v, float out[3]);
// (cu, cv): the blur centre's screen position, computed once per band.
void radialBlurCentre(const wsCaptureMatrices& m, const wsCaptureEffectSettings& s, float& cu, float& cv);
void radialBlurPixel(BmpRowCache& colour, const wsCaptureEffectSettings& s, float cu, float cv, float u, float v, float out[3]);

// A result channel as a stored byte: x 255, clamped to 0..255 (NaN gives 0), truncated.
uint8_t captureChannelByte(float value);

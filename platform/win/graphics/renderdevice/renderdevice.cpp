// The render device: creation of the graphics device with its targets, default
// textures and vertex formats, the state-cache reset, and shutdown.
#include "platform/win/graphics/renderdevice/renderdevice.h"

#include "platform/win/graphics/graphicsdevice.h"

#include <cstring>

#include "engine/core/game.h"
#include "platform/host/gpu/textureloader.h"
#include "platform/host/os/counter.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/thread.h"
#include "platform/host/window/window.h"
#include "platform/win/core/errortext.h"
#include "platform/win/core/window.h"
#include "platform/win/graphics/displaylayout.h"
#include "platform/win/graphics/renderdevice/defaulttextures.h"
#include "platform/win/graphics/shaders/shadermanager.h"

using namespace hostgpu;

// Set by start-up; the destructor clears it only when it points at that device.
wsRenderDevice* wsRenderDevice::instance = nullptr;
// Tests replace this before createDirect3D runs; a factory returning null fails the creation.
Adapter* (*wsRenderDevice::adapterFactory)() = &hostgpu::createAdapter;

namespace {

// Releases and clears a held object and does nothing for null, so the release paths can run more
// than once.
template <class T>
void releaseAndNull(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// A float's bit pattern as a render-state word: 1.0f becomes 0x3F800000 and 64.0f becomes
// 0x42800000.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// Records the constructing thread and sets the sampler caches to the values resetStateCache uses.
// The constructor also sets a zero LOD bias, which resetStateCache does not touch.
wsRenderDevice::wsRenderDevice() {
    ownerThreadId = host::currentThreadId();
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        samplerMinFilter[stage] = samplerMagFilter[stage] = TEXF_POINT;
        samplerMipFilter[stage] = TEXF_NONE;
        samplerAddressU[stage] = samplerAddressVW[stage] = TADDRESS_WRAP;
        samplerMaxAnisotropy[stage] = 1;
        samplerLodBias[stage] = 0.0f;
    }
    for (uint32_t i = 0; i < kVertexFormatCount; ++i) vertexStrides[i] = vertexFormat(i).stride;
}

// The shader manager is deleted before the device objects are released.
wsRenderDevice::~wsRenderDevice() {
    delete shaderManager;
    shaderManager = nullptr;
    releaseDeviceObjects();
    if (instance == this) instance = nullptr;
}

bool wsRenderDevice::failInit(const char* text) {
    showErrorBox(text);
    return false;
}

// The window's picture origin follows the game area's corner only with letterbox on.
void wsRenderDevice::setWindowSize(uint32_t width, uint32_t height) {
    windowWidth = width;
    windowHeight = height;
    const wsGameArea area = computeGameArea(width, height, letterbox);
    areaX = area.x;
    areaY = area.y;
    areaWidth = area.width;
    areaHeight = area.height;
    debugTextRows = area.debugTextRows;
    if (letterbox && wsWindow::instancePointer) {
        wsWindow::instancePointer->pictureX = int32_t(area.x);
        wsWindow::instancePointer->pictureY = int32_t(area.y);
    }
}

// The managers and the decal registry are made before the adapter. The size starts at 1280 x 720,
// may be replaced by "graphics.dat" and the command line, and is then fitted to the listed modes
// before the window is made. Each failure undoes what was made and shows errorText in an error
// box.
bool wsRenderDevice::init(void* instanceHandle, const char* commandLine, int32_t showCommand) {
    // The texture-slot table, first of the renderer's tables; room for 1024 entries.
    textureSlots.reserve(1024);
    if (!shaderManager) shaderManager = new wsShaderManager(*this);
    if (effectManagers) {
        effectManagers->makePostEffects(*this);
        effectManagers->makeShadows(*this);
    }
    wsGraphicsDevice::createDecalRegistry();
    if (effectManagers) effectManagers->makeTyreTracks(*this);
    // createDirect3D has already released its adapter on its own failure paths.
    if (!createDirect3D()) return failInit(errorText.c_str());

    if (!wsWindow::instancePointer) wsWindow::instancePointer = new wsWindow();
    wsWindow& window = *wsWindow::instancePointer;
    setWindowSize(1280, 720);

    readDisplaySettings();
    wsWindowOptions options;
    options.fullScreen = fullScreen;
    options.windowPosX = windowPosX;
    options.windowPosY = windowPosY;
    // A null command line is parsed as empty, which leaves the read options as they are.
    parseWindowOptions(commandLine ? commandLine : "", options);
    fullScreen = options.fullScreen;
    windowPosX = options.windowPosX;
    windowPosY = options.windowPosY;
    chooseDisplayMode();

    elGame* game = elGame::instance();
    const char* title = game ? game->getTitle() : "";
    if (!window.create(instanceHandle, windowPosX, windowPosY, int32_t(windowWidth), int32_t(windowHeight), fullScreen, title,
                       showCommand)) {
        releaseDeviceObjects();
        if (errorText.empty()) errorText = "CreateWindow() failed.";
        return failInit(errorText.c_str());
    }
    // createDevice has already released its objects on failure; only the window still has to be
    // destroyed.
    if (!createDevice()) {
        window.destroy();
        releaseDeviceObjects();
        return failInit(errorText.c_str());
    }
    // The resource queue is bound to the new device and this thread before the shaders are
    // created.
    resourceQueue.setDevice(device, host::currentThreadId());
    if (effectManagers) effectManagers->sizePostEffectTargets(presentParams.backBufferWidth, presentParams.backBufferHeight);
    if (!shaderManager->createShaders()) {
        // Queued textures are not created; queued releases still happen.
        resourceQueue.flush();
        resourceQueue.releaseDevice();
        window.destroy();
        releaseDeviceObjects();
        errorText = "Failed to create basic vertex / pixel shaders";
        return failInit(errorText.c_str());
    }
    // Runs last because its fallback measurement presents through the finished device.
    measureDisplayInterval();
    return true;
}

// On failure it retries once as a 1280 x 720 window. The recursion stops when that leaves the
// present parameters unchanged, so a window already at that size is not retried.
bool wsRenderDevice::createDevice() {
    wsWindow* window = wsWindow::instancePointer;
    presentParams.deviceWindow = window ? host::sdlWindow(window->window) : nullptr;
    Result r = direct3d->createDevice(adapter, deviceType, presentParams.deviceWindow, behaviourFlags, presentParams, &device);
    if (failed(r)) {
        // Fall back to a 1280 x 720 window before giving up.
        const PresentParams tried = presentParams;
        fullScreen = false;
        setWindowSize(1280, 720);
        chooseDisplayMode();
        if (!(presentParams == tried)) return createDevice();
        errorText = "CreateDevice() failed. Error: " + getDirectXErrorName(r);
        releaseDeviceObjects();
        return false;
    }
    auto fail = [this](const char* prefix, Result result) {
        errorText = prefix + getDirectXErrorName(result);
        releaseDeviceObjects();
        return false;
    };
    // These two set errorText themselves; the fail helper is for the calls that only return a
    // result code.
    if (!createEffectTargets() || !createDepthPassTarget(0)) {
        releaseDeviceObjects();
        return false;
    }
    r = geometryBuffer.create((caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT) != 0, wsDynamicGeometryBuffer::kVertexBytes,
                              wsDynamicGeometryBuffer::kIndexCount, device);
    if (failed(r)) return fail("Failed to create scratch buffer. Error: ", r);
    // One declaration per vertex format, indexed like vertexStrides.
    for (uint32_t i = 0; i < kVertexFormatCount; ++i) {
        r = device->createVertexDeclaration(vertexFormat(i).elements, &vertexDeclarations[i]);
        if (failed(r)) return fail("CreateVertexDeclaration() failed. Error: ", r);
    }
    if (!createDefaultTextures()) {
        releaseDeviceObjects();
        return false;
    }
    // A query failure does not fail the device creation.
    createTimingQueries();
    resetStateCache();
    return true;
}

// Makes two back-buffer-sized targets in the ARGB format chosen by createDirect3D. On failure, the
// textures made so far stay until the next release.
bool wsRenderDevice::createEffectTargets() {
    for (int i = 0; i < 2; ++i) {
        Result r = device->createTexture(presentParams.backBufferWidth, presentParams.backBufferHeight, 1, USAGE_RENDERTARGET, argbFormat,
                                         POOL_DEFAULT, &effectTargets[i]);
        if (failed(r)) {
            errorText = "Failed to create colour target texture. Error: " + getDirectXErrorName(r);
            return false;
        }
        r = effectTargets[i]->getSurfaceLevel(0, &effectTargetSurfaces[i]);
        if (failed(r)) {
            errorText = "Failed to get colour target surface from texture. Error: " + getDirectXErrorName(r);
            return false;
        }
    }
    return true;
}

bool wsRenderDevice::createDepthPassTarget(uint32_t index) {
    // An index past 2 fails without setting errorText.
    if (index >= 3) return false;
    // The old pair is released first, so recreating an index does not keep its previous texture.
    releaseDepthPassTarget(index);
    const Format format = index == 0 ? depthPassFormat : FMT_A8R8G8B8;
    Result r = device->createTexture(presentParams.backBufferWidth, presentParams.backBufferHeight, 1, USAGE_RENDERTARGET, format,
                                     POOL_DEFAULT, &depthPassTargets[index]);
    if (failed(r)) {
        errorText = "Failed to create effect target texture. Error: " + getDirectXErrorName(r);
        return false;
    }
    r = depthPassTargets[index]->getSurfaceLevel(0, &depthPassTargetSurfaces[index]);
    if (failed(r)) {
        errorText = "Failed to get effect target surface from texture. Error: " + getDirectXErrorName(r);
        return false;
    }
    return true;
}

void wsRenderDevice::releaseDepthPassTarget(uint32_t index) {
    if (index >= 3) return;
    releaseAndNull(depthPassTargetSurfaces[index]);
    releaseAndNull(depthPassTargets[index]);
}

// Loads the four built-in image files at their own sizes, with one mip level, into the managed
// pool; onDeviceLost leaves them in place. It stops at the first failure, and the message names
// that texture.
bool wsRenderDevice::createDefaultTextures() {
    struct Entry {
        const std::vector<uint8_t>& file;
        Texture** texture;
        const char* message;
    };
    const Entry entries[] = {
        {blankTextureFile(), &blankTexture, "D3DXCreateTextureFromFileInMemoryEx(blank) failed Error: "},
        {debugFontFile(), &debugFontTexture, "D3DXCreateTextureFromFileInMemoryEx(debug font) failed Error: "},
        {largeDebugFontFile(), &largeDebugFontTexture, "D3DXCreateTextureFromFileInMemoryEx(large debug font) failed Error: "},
        {debugBackingFile(), &debugBackingTexture, "D3DXCreateTextureFromFileInMemoryEx(debug backing) failed Error: "},
    };
    for (const Entry& e : entries) {
        const Result r = createTextureFromFileInMemory(device, e.file.data(), e.file.size(), DEFAULT_NONPOW2, DEFAULT_NONPOW2, 1, 0,
                                                       FMT_UNKNOWN, POOL_MANAGED, e.texture);
        if (failed(r)) {
            errorText = e.message + getDirectXErrorName(r);
            return false;
        }
    }
    return true;
}

// Makes two sets, one per frame buffer, each with a begin timestamp, an end timestamp and a
// frequency query. Any failure releases every query, so either all six exist or none do.
void wsRenderDevice::createTimingQueries() {
    const QueryType types[3] = {QUERY_TIMESTAMP, QUERY_TIMESTAMP, QUERY_TIMESTAMPFREQ};
    for (int buffer = 0; buffer < 2; ++buffer) {
        for (int i = 0; i < 3; ++i) {
            if (failed(device->createQuery(types[i], &timingQueries[buffer][i]))) {
                // The GPU time then stays unmeasured.
                releaseTimingQueries();
                return;
            }
        }
    }
}

void wsRenderDevice::releaseTimingQueries() {
    for (auto& set : timingQueries)
        for (Query*& q : set) releaseAndNull(q);
}

// Every release nulls its pointer, so a second call, as several failure paths make, releases
// nothing twice. The caches are cleared before the device goes, and the adapter is released last.
void wsRenderDevice::releaseDeviceObjects() {
    releaseTimingQueries();
    releaseAndNull(debugBackingTexture);
    releaseAndNull(largeDebugFontTexture);
    releaseAndNull(debugFontTexture);
    releaseAndNull(blankTexture);
    for (VertexDeclaration*& d : vertexDeclarations) releaseAndNull(d);
    geometryBuffer.release();
    for (int i = 0; i < 2; ++i) {
        releaseAndNull(effectTargetSurfaces[i]);
        releaseAndNull(effectTargets[i]);
    }
    for (uint32_t i = 0; i < 3; ++i) releaseDepthPassTarget(i);
    // The caches point at objects that are gone now.
    for (Texture*& t : textureCache) t = nullptr;
    boundVertexBuffer = nullptr;
    boundIndexBuffer = nullptr;
    boundFormatIndex = -1;
    boundStride = 0;
    releaseAndNull(device);
    releaseAndNull(direct3d);
}

// Undoes init in roughly reverse order: tyre tracks, shaders, decals, shadows and post effects.
// Then the queue is flushed and unbound before the device objects and the window go. The stop
// flags end up cleared.
void wsRenderDevice::shutdown() {
    if (effectManagers) effectManagers->destroyTyreTracks(*this);
    delete shaderManager;
    shaderManager = nullptr;
    wsGraphicsDevice::destroyDecalRegistry();
    if (effectManagers) {
        effectManagers->destroyShadows(*this);
        effectManagers->destroyPostEffects(*this);
    }
    geometryBuffer.release();
    textureSlots.clear();
    textureSlots.shrink_to_fit();
    resourceQueue.flush();
    resourceQueue.releaseDevice();
    releaseDeviceObjects();
    if (wsWindow* window = wsWindow::instancePointer) {
        window->destroy();
        window->instance = nullptr;
    }
    stopRequested = false;
    handOver.clearStop();
}

// Takes the interval from three sources in order: the fixed step (1/30 s gives 33.3 ms), the
// adapter's refresh rate (60 Hz gives 16.667 ms), or a timing of presents.
void wsRenderDevice::measureDisplayInterval() {
    // With the fixed-step switch a frame lasts its fixed time, whatever the display does.
    if (host::fixedStep().on) {
        displayInterval = host::fixedStep().seconds * 1000.0f;
        return;
    }
    DisplayMode mode;
    if (direct3d && succeeded(direct3d->getAdapterDisplayMode(adapter, mode)) && mode.refreshRate != 0) {
        displayInterval = 1000.0f / float(mode.refreshRate);
        return;
    }
    if (!device) return;
    int64_t frequency = 0;
    host::queryCounterFrequency(frequency);
    const double ticksPerMicrosecond = double(frequency) / 1e6;
    if (ticksPerMicrosecond <= 0.0) return;
    // Three presents go untimed, then the next ten are timed and averaged. With a 10 MHz counter,
    // 1,666,700 ticks are 166,670 µs, which gives 16.667 ms per present. The counter is cut to 32
    // bits, and the unsigned difference stays correct across one wrap.
    for (int i = 0; i < 3; ++i) device->present();
    const uint32_t start = uint32_t(host::queryCounter());
    for (int i = 0; i < 10; ++i) device->present();
    const uint32_t end = uint32_t(host::queryCounter());
    const uint32_t microseconds = uint32_t(double(end - start) / ticksPerMicrosecond);
    // Presents that took no measurable time tell nothing: the interval in use stays.
    if (microseconds == 0) return;
    displayInterval = float(microseconds) / 1000.0f / 10.0f;
}

// Fills the cache of every state number isRenderState accepts with the value taken as the device's
// starting state. Float states are stored as their bit patterns through floatBits. The sampler,
// texture and stream caches return to their start values; the LOD bias stays as it is.
void wsRenderDevice::resetStateCache() {
    for (uint32_t s = 0; s < kRenderStateCount; ++s) {
        if (!isRenderState(s)) continue;
        uint32_t v = 0;
        switch (s) {
            case RS_ZENABLE: case RS_ZWRITEENABLE: case RS_LASTPIXEL: case RS_DESTBLEND: case RS_CLIPPING: case RS_LIGHTING:
            case RS_COLORVERTEX: case RS_LOCALVIEWER: case RS_DIFFUSEMATERIALSOURCE: case RS_MULTISAMPLEANTIALIAS: case RS_BLENDOP:
            case RS_NORMALDEGREE: case RS_STENCILFAIL: case RS_STENCILZFAIL: case RS_STENCILPASS: case RS_CCW_STENCILFAIL:
            case RS_CCW_STENCILZFAIL: case RS_CCW_STENCILPASS: case RS_DESTBLENDALPHA: case RS_BLENDOPALPHA:
                v = 1;
                break;
            case RS_SHADEMODE: case RS_SRCBLEND: case RS_SPECULARMATERIALSOURCE: case RS_SRCBLENDALPHA: v = 2; break;
            case RS_FILLMODE: case RS_CULLMODE: case RS_POSITIONDEGREE: v = 3; break;
            case RS_ZFUNC: v = 4; break;
            case RS_ALPHAFUNC: case RS_STENCILFUNC: case RS_CCW_STENCILFUNC: v = 8; break;
            case RS_COLORWRITEENABLE: case RS_COLORWRITEENABLE1: case RS_COLORWRITEENABLE2: case RS_COLORWRITEENABLE3: v = 0xF; break;
            case RS_STENCILMASK: case RS_STENCILWRITEMASK: case RS_TEXTUREFACTOR: case RS_MULTISAMPLEMASK: case RS_BLENDFACTOR:
                v = 0xFFFFFFFFu;
                break;
            case RS_FOGEND: case RS_FOGDENSITY: case RS_POINTSIZE_MIN: case RS_POINTSCALE_A: case RS_MINTESSELLATIONLEVEL:
            case RS_MAXTESSELLATIONLEVEL: case RS_ADAPTIVETESS_Z:
                v = floatBits(1.0f);
                break;
            case RS_POINTSIZE: case RS_POINTSIZE_MAX: v = floatBits(64.0f); break;
            default: v = 0; break;  // the other floats are 0.0, whose bits are 0
        }
        renderStateCache[s] = v;
    }
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        samplerMinFilter[stage] = samplerMagFilter[stage] = TEXF_POINT;
        samplerMipFilter[stage] = TEXF_NONE;
        samplerAddressU[stage] = samplerAddressVW[stage] = TADDRESS_WRAP;
        samplerMaxAnisotropy[stage] = 1;
        textureCache[stage] = nullptr;
    }
    boundFormatIndex = -1;
    boundStride = 0;
    boundVertexBuffer = nullptr;
    boundIndexBuffer = nullptr;
}

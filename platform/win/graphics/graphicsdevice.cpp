/*
 * Sets up and tears down the platform graphics device. It also answers screen, projection and
 * display queries, mostly from the attached render device. Setting changes go to the render thread
 * as commands through the frame hand-over. The quality command keeps the latest values, so each
 * send carries all of them. Shutdown stops the loading renderer and its thread, drains queued
 * frames, and frees contexts and texture sets before the stop command goes out;
 * renderStopRequested then reports true.
 */
#include "platform/host/os/fixedstep.h"
#include "platform/win/graphics/graphicsdevice.h"

#include <cmath>
#include <cstring>

#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/host/os/thread.h"
#include "platform/win/core/window.h"
#include "platform/win/graphics/displaylayout.h"
#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

void createGraphicsDevice() {
    // A second call does nothing once an instance exists.
    if (!wsGraphicsDevice::instance()) new wsGraphicsDevice();
}

wsGraphicsDevice::wsGraphicsDevice() : elSingleton<elGraphicsDevice>(this) {
    s_self = this;
    setThreadProfileSink(this);
    for (float& s : viewScales) s = 1.0f;
    freeViews.reserve(16);
    // Eight views are made up front with their lists reserved, so early frames can take views from
    // the free list.
    for (int i = 0; i < 8; ++i) {
        wsRenderView* view = new wsRenderView();
        view->reserveLists();
        freeViews.push_back(view);
    }
    for (DebugLists& lists : debugLists) {
        lists.texts.reserve(kDebugListRoom);
        lists.primitives.reserve(kDebugListRoom);
        lists.texts3d.reserve(kDebugListRoom);
    }
    profileEntries[0].reserve(64);
    profileEntries[1].reserve(64);
    tyreTrackPoints.reserve(kTyreTrackRoom);
    // The render device may be null here; then m_renderDevice stays null and m_handOver is left
    // unset.
    attachRenderDevice(wsRenderDevice::instance);
}

wsGraphicsDevice::~wsGraphicsDevice() {
    // The profile sink is cleared only if it still points at this device, so a sink set by someone
    // else stays.
    if (threadProfileSink() == this) setThreadProfileSink(nullptr);
    // Rendering is stopped and the thread ended before any view or context is freed below.
    m_async.stopRendering();
    if (m_async.handle) m_async.endThread();
    releaseKeptTextureSets();
    for (wsFrameRecord& record : frameRecords) {
        for (wsRenderView* view : record.views) delete view;
        record.views.clear();
        // The contexts its views named go here, while the device still stands.
        record.heldContexts.clear();
    }
    for (wsRenderView* view : freeViews) delete view;
    freeViews.clear();
    if (s_self == this) s_self = nullptr;
}

float wsGraphicsDevice::getFrameSeconds() {
    // The fixed-step switch holds every frame at its time.
    if (host::fixedStep().on) return host::fixedStep().seconds;
    // The display interval is stored in milliseconds; for example, 16.667 gives 0.016667 seconds.
    return m_displayIntervalMs.load() / 1000.0f;
}

void wsGraphicsDevice::attachRenderer(wsFrameHandOver* handOver, float displayIntervalMs) {
    m_handOver = handOver;
    // An interval of zero or less keeps the one already stored.
    if (displayIntervalMs > 0.0f) m_displayIntervalMs.store(displayIntervalMs);
    // The render device is adopted only when the hand-over given is that device's own.
    if (wsRenderDevice::instance && handOver == &wsRenderDevice::instance->handOver)
        m_renderDevice = wsRenderDevice::instance;
}

void wsGraphicsDevice::attachRenderDevice(wsRenderDevice* device) {
    m_renderDevice = device;
    // A null device clears m_renderDevice but keeps the previous hand-over.
    if (!device) return;
    m_handOver = &device->handOver;
    if (device->displayInterval > 0.0f) m_displayIntervalMs.store(device->displayInterval);
    // The device's settings are copied into the local copies, so later commands start from what
    // the device already uses.
    for (uint32_t v = 0; v < kViews; ++v) viewEffects[v].viewSetting = int32_t(device->perViewSettings[v]);
    qualityCommand.postEffectQuality = device->postEffectQuality();
    qualityCommand.halfSpeedOption = device->halfSpeedOption ? 1 : 0;
    qualityCommand.maxAnisotropy = device->maxAnisotropyLimit;
    shadowScaleIndex = shadowMapScaleIndexOf(device->shadowMapScale());
}

bool wsGraphicsDevice::startLoadingRendererThread() {
    if (m_async.handle) return true;
    return m_async.start(false);
}

// Either a local shutdown or a stop request on the hand-over ends rendering.
bool wsGraphicsDevice::renderStopRequested() { return m_shutDown || (m_handOver && m_handOver->isStopRequested()); }

// --- screen and projection ---

elVec2 wsGraphicsDevice::getScreenSize(bool zero) {
    if (zero) return elVec2(0.0f, 0.0f);
    uint32_t width = 0, height = 0;
    getWindowSize(width, height);
    return elVec2(float(width), float(height));
}

bool wsGraphicsDevice::isNarrowAspect(bool zero) {
    // A window of zero height counts as not narrow instead of dividing by zero.
    if (zero) return false;
    const elVec2 size = getScreenSize(false);
    if (size.y <= 0.0f) return false;
    return size.x / size.y <= 1.5555556f;
}

namespace {

hostgpu::Vector3 hv(const elVec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

const wsGraphicsDevice::ScreenRows& wsGraphicsDevice::makeScreenRows(const elCamera& camera) {
    ProjectionKey key;
    // The camera's projection inputs are copied as raw bytes and kept as m_projectionKey next to
    // the rows made from them.
    std::memcpy(&key, projectionInputs(camera), kProjectionInputBytes);
    const elVec3& up = camera.transform.row[1];
    const elVec3& forward = camera.transform.row[2];
    const elVec3& eye = camera.transform.row[3];
    const hostgpu::Matrix view = hostgpu::matrixLookAtRH(hv(eye), hv(eye + forward), hv(up));
    hostgpu::Matrix projection;
    if (camera.orthographic) {
        const float h = 2.0f * camera.orthographicScale;
        projection = hostgpu::matrixOrthoRH(h * camera.aspect, h, camera.nearDistance, camera.farDistance);
    } else {
        // The field of view is scaled from degrees to radians.
        projection = hostgpu::matrixPerspectiveFovRH(camera.fov * 0.017453293f, camera.aspect, camera.nearDistance,
                                                     camera.farDistance);
    }
    const hostgpu::Matrix m = hostgpu::matrixMultiply(view, projection);
    // Of the combined view-projection matrix, columns 0, 1 and 3 are kept and the depth column 2
    // is dropped. The fourth column of each row is set to 0.
    for (int i = 0; i < 4; ++i) {
        m_screenRows.row[i][0] = m.m[i][0];
        m_screenRows.row[i][1] = m.m[i][1];
        m_screenRows.row[i][2] = m.m[i][3];
        m_screenRows.row[i][3] = 0.0f;
    }
    m_projectionKey = key;
    return m_screenRows;
}

bool wsGraphicsDevice::screenToRay(const elCamera& camera, float x, float y, elVec3& nearPoint, elVec3& farPoint,
                                   const elViewport& view) {
    const float w = float(view.rect[2] - view.rect[0]);
    const float h = float(view.rect[3] - view.rect[1]);
    // A view without width or height has no pixel but its centre.
    const float nx = w != 0.0f ? (w * 0.5f - x) / (w * 0.5f) : 0.0f;
    const float ny = h != 0.0f ? (h * 0.5f - y) / (h * 0.5f) : 0.0f;
    const float t = std::tan(camera.fov * 0.017453293f * 0.5f);
    // Points on the near and far planes are built in camera space and then moved to world space by
    // the camera transform. The function returns true for every input.
    const elVec3 nearLocal(t * camera.nearDistance * nx * camera.aspect, t * camera.nearDistance * ny, camera.nearDistance);
    const elVec3 farLocal(t * camera.farDistance * nx * camera.aspect, t * camera.farDistance * ny, camera.farDistance);
    nearPoint = nearLocal.transformedBy(camera.transform);
    farPoint = farLocal.transformedBy(camera.transform);
    return true;
}

void wsGraphicsDevice::setClearColour(const elColour& colour, int32_t which) {
    // A call with which == 1 leaves the clear colour unchanged.
    if (which != 1) clearColour = colour.packArgb();
}

int32_t wsGraphicsDevice::getViewSetting(uint32_t view) { return view < kViews ? viewEffects[view].viewSetting : 0; }

// --- the PC interface ---

uint32_t wsGraphicsDevice::getDisplayModeCount() { return m_renderDevice ? m_renderDevice->displayModes.size() : 0; }

const elGraphicsDevicePC::DisplayMode* wsGraphicsDevice::getDisplayMode(uint32_t index) {
    // The static_assert checks only that the two types have the same size; the cast relies on the
    // two layouts matching.
    static_assert(sizeof(wsDisplayModeEntry) == sizeof(DisplayMode));
    if (!m_renderDevice || index >= m_renderDevice->displayModes.size()) return nullptr;
    return reinterpret_cast<const DisplayMode*>(&m_renderDevice->displayModes[index]);
}

void wsGraphicsDevice::getDisplaySettings(DisplaySettings& settings, bool& fullScreen, bool& displayFlag) {
    if (!m_renderDevice) {
        settings = DisplaySettings();
        fullScreen = false;
        displayFlag = true;
        return;
    }
    settings.width = m_renderDevice->currentSettings.width;
    settings.height = m_renderDevice->currentSettings.height;
    settings.refreshRate = m_renderDevice->currentSettings.refreshRate;
    settings.multisampleCount = m_renderDevice->currentSettings.multisampleCount;
    fullScreen = m_renderDevice->fullScreen;
    displayFlag = m_renderDevice->displayFlag;
}

void wsGraphicsDevice::getWindowSize(uint32_t& width, uint32_t& height) {
    width = height = 0;
    if (!m_renderDevice) return;
    const wsGameArea area = computeGameArea(m_renderDevice->windowWidth, m_renderDevice->windowHeight, letterbox != 0);
    width = area.width;
    height = area.height;
}

uint32_t wsGraphicsDevice::getMultisampleSupport() { return m_renderDevice ? m_renderDevice->multisampleSupport : 0; }

bool wsGraphicsDevice::applyDisplaySettings(const DisplaySettings& settings, bool fullScreen, bool displayFlag) {
    wsDisplaySettingsCommand command;
    command.width = settings.width;
    command.height = settings.height;
    command.refreshRate = int32_t(settings.refreshRate);
    // Full-screen mode always requests no multisampling.
    command.multisampleCount = fullScreen ? 0 : int32_t(settings.multisampleCount);
    command.fullScreen = fullScreen ? 1 : 0;
    command.displayFlag = displayFlag ? 1 : 0;
    // Returns false when there is no hand-over or when it refuses the command.
    return m_handOver && m_handOver->sendCommand(command);
}

void wsGraphicsDevice::setPostEffectQuality(int32_t value, bool apply) {
    qualityCommand.postEffectQuality = value;
    if (apply && m_handOver) m_handOver->sendCommand(qualityCommand);
}

void wsGraphicsDevice::setMaxAnisotropy(uint32_t value, bool apply) {
    const uint32_t maximum = m_renderDevice ? m_renderDevice->caps.maxAnisotropy : value;
    // The value is clamped to the device's maximum. For example, 32 with a maximum of 16 gives 16;
    // without a render device the value is kept as given.
    qualityCommand.maxAnisotropy = value < maximum ? value : maximum;
    if (apply && m_handOver) m_handOver->sendCommand(qualityCommand);
}

void wsGraphicsDevice::setHalfSpeedOption(bool on, bool apply) {
    qualityCommand.halfSpeedOption = on ? 1 : 0;
    if (apply && m_handOver) m_handOver->sendCommand(qualityCommand);
}

bool wsGraphicsDevice::setShadowScaleIndex(int32_t index) {
    wsShadowScaleCommand command;
    command.scaleIndex = index;
    if (!m_handOver || !m_handOver->sendCommand(command)) return false;
    // The index is stored only after the command has been accepted, so a refused command keeps the
    // old value.
    shadowScaleIndex = index;
    return true;
}

bool wsGraphicsDevice::isForeground() {
    wsWindow* window = wsWindow::instancePointer;
    return window && window->isForeground();
}

bool wsGraphicsDevice::saveDisplaySettings() {
    if (!m_renderDevice) return false;
    // The file holds the settings as stored here: one stored without being
    // applied (half speed, when no anisotropy choice sends them along) reaches
    // the render device first, so the file and the next start agree with it.
    if (m_handOver) m_handOver->sendCommand(qualityCommand);
    return m_renderDevice->writeDisplaySettings();
}

// --- shutdown and the decal registry ---

void wsGraphicsDevice::shutdown() {
    // The loading renderer is stopped on every call, even after an earlier shutdown.
    stopLoadingRenderer();
    if (m_shutDown) return;
    if (m_async.handle) m_async.endThread();
    drainFrames();
    for (elViewport* view : elViewportManager::instance().views())
        if (!view->parentView) dropContexts(view->visuals);
    releaseKeptTextureSets();
    // The flag is set before the stop command, so renderStopRequested is already true when the
    // render thread handles it.
    m_shutDown = true;
    if (m_handOver) {
        wsStopCommand stop;
        m_handOver->sendCommand(stop);
    }
}

wsGraphicsDevice::DecalRegistry* wsGraphicsDevice::decalRegistry() { return s_decals; }

void wsGraphicsDevice::createDecalRegistry() {
    if (!s_decals) s_decals = new DecalRegistry();
}

void wsGraphicsDevice::destroyDecalRegistry() {
    // Destroying and then creating again yields a fresh, empty registry.
    delete s_decals;
    s_decals = nullptr;
}

void wsGraphicsDevice::emptyDecalRegistry() {
    if (!s_decals) return;
    for (vectorfast<wsVisualContext*>& list : s_decals->lists) {
        // Each list is replaced by a new empty vector; the registry itself stays.
        list = vectorfast<wsVisualContext*>();
    }
}

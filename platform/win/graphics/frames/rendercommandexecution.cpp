// Render-thread commands: level set-up and unload, display settings (with
// the Alt+Enter switch), quality, shadow scale and stop; and writing the
// display settings back to "graphics.dat".
#include <cmath>

#include "engine/core/files/savedevice.h"
#include "engine/core/singleton.h"
#include "platform/host/window/window.h"
#include "platform/win/core/errortext.h"
#include "platform/win/core/window.h"
#include "platform/win/graphics/displaysettingsfile.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/graphics/shaders/shadersources.h"

using namespace hostgpu;

namespace {

// Handles the level set-up command on the render thread. It returns false only when the tyre-track
// resources or a wanted depth-pass target could not be made, and it returns true whenever the
// device is lost.
bool levelSetUp(wsRenderDevice& rd, const wsLevelSetUpCommand& c) {
    if (wsGraphicsDevice::DecalRegistry* decals = wsGraphicsDevice::decalRegistry()) {
        decals->lists[0].reserve(1024);
        decals->lists[1].reserve(4096);
        decals->lists[2].reserve(512);
    }
    rd.halfSpeedAllowed = c.halfSpeedAllowed != 0;
    // Target 1 is wanted whenever target 2 is, so this set-up never asks for target 2 alone.
    rd.depthPassTarget1Wanted = c.depthPassTarget1Wanted != 0 || c.depthPassTarget2Wanted != 0;
    rd.depthPassTarget2Wanted = c.depthPassTarget2Wanted != 0;
    rd.renderClock = 0.0f;
    // The post-effect targets of the level's render-to-texture views come
    // first: the shaders' level begin looks them up.
    if (rd.postEffectTargets) rd.postEffectTargets->setUpLevel(c.viewTargets, c.viewTargetCount);
    if (rd.shaderManager) rd.shaderManager->beginLevel();
    bool ok = true;
    // With no tyre-track service, ok stays true. Each later step that can fail runs only while ok
    // still holds.
    if (rd.passServices.tyreTracks) ok = rd.passServices.tyreTracks->createResources(c.tyreTrackLevelValue);
    // Effects wiring: a shadow map that cannot be made is only missing.
    if (rd.passServices.shadows) rd.passServices.shadows->createResources(c.shadowLevelValue);
    if (rd.device) {
        // A failed target 1 skips target 2. Without a device, neither target is attempted.
        if (ok && rd.depthPassTarget1Wanted) ok = rd.createDepthPassTarget(1);
        if (ok && rd.depthPassTarget2Wanted) ok = rd.createDepthPassTarget(2);
    }
    // Made while the device is lost, the targets would block its reset:
    // release them again; the reset recreates what the level wants.
    if (rd.deviceLost) {
        // The result is true even if an earlier step failed, because everything just made in the
        // default pool is dropped here anyway.
        releaseDefaultPoolResources(rd);
        return true;
    }
    return ok;
}

// Undoes a level set-up. Decals, post-effect targets and both depth-pass targets always go;
// shader, tyre-track and shadow resources go only when the command names each. The result is
// always true.
bool levelUnload(wsRenderDevice& rd, const wsLevelUnloadCommand& c) {
    wsGraphicsDevice::emptyDecalRegistry();
    if (c.releaseShaderLevel && rd.shaderManager) rd.shaderManager->endLevel();
    if (c.releaseTyreTrackLevel && rd.passServices.tyreTracks) rd.passServices.tyreTracks->releaseResources();
    if (c.releaseShadowLevel && rd.passServices.shadows) rd.passServices.shadows->releaseResources();
    if (rd.postEffectTargets) rd.postEffectTargets->releaseLevel();
    rd.halfSpeedAllowed = false;
    rd.depthPassTarget1Wanted = false;
    rd.depthPassTarget2Wanted = false;
    // With the wanted flags already cleared, a later device reset finds no depth-pass target to
    // recreate for this level.
    rd.releaseDepthPassTarget(1);
    rd.releaseDepthPassTarget(2);
    return true;
}

}  // namespace

// Picks the handler by command.kind and downcasts to the matching command type, so the kind must
// match the object's real type. An unknown kind returns false.
bool wsRenderDevice::executeCommand(wsRenderCommand& command) {
    switch (command.kind) {
    case wsRenderCommand::levelSetUp:
        return levelSetUp(*this, static_cast<wsLevelSetUpCommand&>(command));
    case wsRenderCommand::levelUnload:
        return levelUnload(*this, static_cast<wsLevelUnloadCommand&>(command));
    case wsRenderCommand::displaySettings:
        return applyDisplaySettings(static_cast<wsDisplaySettingsCommand&>(command));
    case wsRenderCommand::quality: {
        auto& c = static_cast<wsQualityCommand&>(command);
        setPostEffectQuality(c.postEffectQuality);
        halfSpeedOption = c.halfSpeedOption != 0;
        // The limit is the smaller of the request and the device's caps: asking for 16 on a device
        // capable of 8 stores 8.
        maxAnisotropyLimit = c.maxAnisotropy < caps.maxAnisotropy ? c.maxAnisotropy : caps.maxAnisotropy;
        return true;
    }
    case wsRenderCommand::shadowScale: {
        const int32_t index = static_cast<wsShadowScaleCommand&>(command).scaleIndex;
        // The shadow renderer keeps the scale; a failure keeps the previous one.
        if (passServices.shadows) passServices.shadows->setShadowMapScale(wsShadowScaleCommand::scaleForIndex(index), true);
        return true;
    }
    case wsRenderCommand::packTextures:
        if (postEffectTargets) postEffectTargets->loadPackTextures();
        return true;
    case wsRenderCommand::stop:
        // Only the flags change here. The sender of this command is still waiting and is released
        // when the command is finished, and later sendCommand calls return false at once.
        stopRequested = true;
        handOver.markStopped();
        return true;
    default:
        return false;
    }
}

// Applies a resolution, window mode and multisample count through a device reset. When none of
// these differ, only the display flag is taken and no reset happens. It returns false with no
// device, or when the reset or the resource recreation fails.
bool wsRenderDevice::applyDisplaySettings(const wsDisplaySettingsCommand& c) {
    const bool wantFullScreen = c.fullScreen != 0;
    // The requested refresh rate is not part of this comparison; full screen always uses the
    // desktop mode's rate.
    if (c.width == currentSettings.width && c.height == currentSettings.height && wantFullScreen == fullScreen &&
        uint32_t(c.multisampleCount) == currentSettings.multisampleCount) {
        displayFlag = c.displayFlag != 0;
        return true;
    }
    if (!device) return false;

    // Default-pool resources are released before the reset below, because they would block it.
    releaseDefaultPoolResources(*this);
    wsWindow* window = wsWindow::instancePointer;
    // Only on a switch from windowed to full screen is the window's current position saved, and
    // only when it can be read.
    if (!fullScreen && wantFullScreen && window && window->window) {
        int x = 0, y = 0;
        if (host::windowPosition(window->window, x, y)) {
            window->windowedX = x;
            window->windowedY = y;
        }
    }

    const PresentParams previous = presentParams;
    PresentParams next = presentParams;
    next.backBufferWidth = c.width;
    next.backBufferHeight = c.height;
    // Counts from 2 to 16 go to the device unchanged; any other value becomes 0. So 4 gives 4,
    // while 1 or 32 give 0.
    next.multiSampleType = c.multisampleCount >= 2 && c.multisampleCount <= 16 ? uint32_t(c.multisampleCount) : 0;
    next.multiSampleQuality = 0;
    next.windowed = wantFullScreen ? 0 : 1;
    next.fullScreenRefreshRate = wantFullScreen ? desktopMode.refreshRate : 0;
    next.flags = PRESENTFLAG_DISCARD_DEPTHSTENCIL;

    presentParams = next;
    // On failure, presentParams and the window mode go back to the previous values, and
    // currentSettings and fullScreen keep the old state.
    if (failed(device->reset(presentParams))) {
        // The device stays lost; the render pass resets it with these.
        presentParams = previous;
        if (window) window->setMode(int32_t(previous.backBufferWidth), int32_t(previous.backBufferHeight), previous.windowed == 0);
        return false;
    }
    // On failure, the device is reset again with the previous parameters, and resourcesMissing
    // keeps the render pass from drawing until it has rebuilt them.
    if (!recreateDefaultPoolResources(*this)) {
        presentParams = previous;
        releaseDefaultPoolResources(*this);
        device->reset(presentParams);
        // Nothing draws until the render pass has recreated the resources.
        resourcesMissing = true;
        return false;
    }

    // The settings, the window size and the display interval change only after both the reset and
    // the recreation have succeeded; the interval is measured again for the new mode.
    if (window) window->setMode(int32_t(c.width), int32_t(c.height), wantFullScreen);
    currentSettings.width = c.width;
    currentSettings.height = c.height;
    currentSettings.refreshRate = desktopMode.refreshRate;
    currentSettings.multisampleCount = uint32_t(c.multisampleCount);
    fullScreen = wantFullScreen;
    setWindowSize(c.width, c.height);
    displayFlag = c.displayFlag != 0;
    measureDisplayInterval();
    return true;
}

// Alt+Enter rebuilds a command from the current settings with only the full-screen bit flipped, so
// it always takes the reset path. On failure, applyDisplaySettings has already restored the
// previous mode.
void wsRenderDevice::toggleFullScreen() {
    wsDisplaySettingsCommand c;
    c.width = currentSettings.width;
    c.height = currentSettings.height;
    c.refreshRate = int32_t(currentSettings.refreshRate);
    c.multisampleCount = int32_t(currentSettings.multisampleCount);
    c.fullScreen = fullScreen ? 0 : 1;
    c.displayFlag = displayFlag ? 1 : 0;
    applyDisplaySettings(c);
}

bool wsRenderDevice::readDisplaySettings() {
    // Holding Shift and Ctrl during this call skips the file entirely, so all settings keep their
    // current values.
    if (host::isKeyDown(host::vk::Shift) && host::isKeyDown(host::vk::Control)) return false;
    elSaveDevice* saveDevice = elSingleton<elSaveDevice>::instance();
    if (!saveDevice) return false;
    wsDisplaySettingsFile s;
    // Both a missing file and a damaged one return false with nothing changed; a damaged file has
    // already been deleted by then.
    if (readDisplaySettingsFile(*saveDevice, s) != wsDisplaySettingsRead::loaded) return false;
    setWindowSize(s.width, s.height);
    fullScreen = s.fullScreen();
    displayFlag = s.displayFlag();
    halfSpeedOption = s.halfSpeed();
    // The same limit rule as the quality command: the file's value is capped at the device's caps.
    maxAnisotropyLimit = s.maxAnisotropy < caps.maxAnisotropy ? s.maxAnisotropy : caps.maxAnisotropy;
    setPostEffectQuality(s.postEffectQuality);
    // A scale the shadow maps cannot be made at keeps the one in use.
    if (std::isfinite(s.shadowScale) && s.shadowScale > 0.0f && passServices.shadows)
        passServices.shadows->setShadowMapScale(s.shadowScale, true);
    for (int i = 0; i < wsDisplaySettingsFile::viewCount; ++i) perViewSettings[i] = s.perViewSettings[i];
    return true;
}

// Builds the file from the live device state. Size and full screen come from presentParams, not
// currentSettings. It returns false with no save device or when the write or its commit fails.
bool wsRenderDevice::writeDisplaySettings() {
    elSaveDevice* saveDevice = elSingleton<elSaveDevice>::instance();
    if (!saveDevice) return false;
    wsDisplaySettingsFile s;
    s.width = presentParams.backBufferWidth;
    s.height = presentParams.backBufferHeight;
    // A full-screen device with the display flag on and half speed off gives flags 1 | 2 = 3.
    s.flags = (presentParams.windowed ? 0u : uint32_t(wsDisplaySettingsFile::flagFullScreen)) |
              (displayFlag ? uint32_t(wsDisplaySettingsFile::flagDisplay) : 0u) |
              (halfSpeedOption ? uint32_t(wsDisplaySettingsFile::flagHalfSpeed) : 0u);
    s.maxAnisotropy = maxAnisotropyLimit;
    s.postEffectQuality = postEffectQuality();
    s.shadowScale = shadowMapScale();
    for (int i = 0; i < wsDisplaySettingsFile::viewCount; ++i) s.perViewSettings[i] = uint8_t(perViewSettings[i]);
    return writeDisplaySettingsFile(*saveDevice, s);
}

// Without post-effect targets, the quality reads as 0, the same as the file's default.
int32_t wsRenderDevice::postEffectQuality() const { return postEffectTargets ? postEffectTargets->quality() : 0; }

void wsRenderDevice::setPostEffectQuality(int32_t quality) {
    if (postEffectTargets) postEffectTargets->setQuality(quality);
}

// Without a shadow service, the scale reads as 1.0, which is also the file's default.
float wsRenderDevice::shadowMapScale() const { return passServices.shadows ? passServices.shadows->shadowMapScale() : 1.0f; }

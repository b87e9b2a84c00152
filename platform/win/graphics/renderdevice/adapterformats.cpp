// Adapter object, formats, capability check and display modes of the render device.
#include <cerrno>

#include "platform/host/os/fixedstep.h"
#include "platform/win/core/errortext.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

using namespace hostgpu;

namespace {

const char* const kCapsPrefix = "Graphics card does not meet minimum system requirements.\n\n";

}  // namespace

// Picks the adapter, display, texture and depth formats, checks capabilities, lists display modes
// and fills the present parameters; false with errorText set. Each failure once the adapter exists
// releases it and leaves direct3d null, so a later call asks the factory again.
bool wsRenderDevice::createDirect3D() {
    if (!direct3d) {
        direct3d = adapterFactory ? adapterFactory() : nullptr;
        if (!direct3d) {
            errorText = "Direct3DCreate9() failed. Error: " + getWin32ErrorText(errno);
            return false;
        }
    }
    auto fail = [this](const std::string& text) {
        errorText = text;
        direct3d->release();
        direct3d = nullptr;
        return false;
    };

    // Always the first adapter with hardware rasterisation; the desktop mode read here also
    // supplies the refresh rate that chooseDisplayMode stores.
    adapter = 0;
    deviceType = DEVTYPE_HAL;
    Result r = direct3d->getAdapterDisplayMode(adapter, desktopMode);
    if (failed(r)) return fail("GetAdapterDisplayMode() failed. Error: " + getDirectXErrorName(r));
    const Format desktop = desktopMode.format;

    Format display = FMT_UNKNOWN;
    // The desktop format is tried first, so the back buffer matches the desktop whenever the card
    // can render to it. FMT_UNKNOWN is skipped because it names no format to check.
    for (Format candidate : {desktop, FMT_X8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5}) {
        if (candidate != FMT_UNKNOWN &&
            succeeded(direct3d->checkDeviceFormat(adapter, deviceType, desktop, USAGE_RENDERTARGET, RTYPE_SURFACE, candidate))) {
            display = candidate;
            break;
        }
    }
    if (display == FMT_UNKNOWN) return fail("Unable to choose a display format!");

    // A target texture format must pass against the desktop format, and against
    // the display format too when the two differ.
    auto chooseTexture = [&](std::initializer_list<Format> candidates) {
        for (Format candidate : candidates) {
            if (failed(direct3d->checkDeviceFormat(adapter, deviceType, desktop, USAGE_RENDERTARGET, RTYPE_TEXTURE, candidate))) continue;
            if (display != desktop &&
                failed(direct3d->checkDeviceFormat(adapter, deviceType, display, USAGE_RENDERTARGET, RTYPE_TEXTURE, candidate)))
                continue;
            return candidate;
        }
        return FMT_UNKNOWN;
    };
    // Each list is in order of preference and the first format that passes wins. For example, a
    // card without L8 but with A8 textures gets A8 as its intensity format.
    intensityFormat = chooseTexture({FMT_L8, FMT_A8, FMT_L16, FMT_R16F, FMT_A8R8G8B8});
    if (intensityFormat == FMT_UNKNOWN) return fail("Unable to choose a suitable intensity format!");
    intensityAlphaFormat = chooseTexture({FMT_A8L8, FMT_G16R16, FMT_A4L4});
    if (intensityAlphaFormat == FMT_UNKNOWN) return fail("Unable to choose a suitable intensity+alpha format!");
    argbFormat = chooseTexture({FMT_A8R8G8B8, FMT_A16B16G16R16, FMT_A4R4G4B4, FMT_A2B10G10R10, FMT_A2R10G10B10});
    if (argbFormat == FMT_UNKNOWN) return fail("Unable to choose a suitable ARGB format!");

    r = direct3d->getDeviceCaps(adapter, deviceType, caps);
    if (failed(r)) return fail("GetDeviceCaps() failed. Error: " + getDirectXErrorName(r));
    // The configured limit can only shrink to the card's. With a limit of 8, a card reporting 4
    // gives 4, and one reporting 16 leaves 8.
    if (maxAnisotropyLimit > caps.maxAnisotropy) maxAnisotropyLimit = caps.maxAnisotropy;

    // checkCaps fills this in. It does not fail the check; it only chooses software vertex
    // processing below.
    bool vertexShadersBelow3 = false;
    // checkCaps has already set errorText, so the adapter is dropped here without a new message.
    if (!checkCaps(vertexShadersBelow3)) {
        direct3d->release();
        direct3d = nullptr;
        return false;
    }

    // A depth format must be a valid depth-stencil surface for the desktop format, and for the
    // display format when they differ, and must match both as render targets. The formats with
    // stencil bits come first, and hasStencil is true only for those three.
    Format depth = FMT_UNKNOWN;
    for (Format candidate : {FMT_D24S8, FMT_D24X4S4, FMT_D15S1, FMT_D32, FMT_D24X8, FMT_D16}) {
        if (failed(direct3d->checkDeviceFormat(adapter, deviceType, desktop, USAGE_DEPTHSTENCIL, RTYPE_SURFACE, candidate))) continue;
        if (display != desktop &&
            failed(direct3d->checkDeviceFormat(adapter, deviceType, display, USAGE_DEPTHSTENCIL, RTYPE_SURFACE, candidate)))
            continue;
        if (failed(direct3d->checkDepthStencilMatch(adapter, deviceType, desktop, display, candidate))) continue;
        if (display != desktop && failed(direct3d->checkDepthStencilMatch(adapter, deviceType, display, display, candidate))) continue;
        depth = candidate;
        break;
    }
    if (depth == FMT_UNKNOWN) return fail("Could not find an appropriate depth buffer format");
    hasStencil = depth == FMT_D15S1 || depth == FMT_D24S8 || depth == FMT_D24X4S4;

    if (!enumerateDisplayModes(desktop, display, depth)) {
        direct3d->release();
        direct3d = nullptr;
        return false;
    }
    // Set without a check: createDepthPassTarget reports the failure if the card cannot make an
    // R32F target.
    depthPassFormat = FMT_R32F;

    // Hardware vertex processing needs both transform-and-lighting support and vertex shader 3.0.
    // A pure device is asked for only on top of that.
    if ((caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT) && !vertexShadersBelow3) {
        behaviourFlags = CREATE_HARDWARE_VERTEXPROCESSING;
        if (caps.devCaps & DEVCAPS_PUREDEVICE) behaviourFlags |= CREATE_PUREDEVICE;
    } else {
        behaviourFlags = CREATE_SOFTWARE_VERTEXPROCESSING;
    }

    // One back buffer in the display format, with an automatic depth buffer whose contents may be
    // discarded after each present. The size and windowed state are left to chooseDisplayMode.
    presentParams.backBufferFormat = display;
    presentParams.backBufferCount = 1;
    presentParams.multiSampleQuality = 0;
    presentParams.swapEffect = SWAPEFFECT_DISCARD;
    presentParams.enableAutoDepthStencil = 1;
    presentParams.autoDepthStencilFormat = depth;
    presentParams.flags = PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    // The fixed-step switch presents at once: nothing waits for a refresh, so a
    // run takes as long as its frames take to draw.
    presentParams.presentationInterval = host::fixedStep().on ? PRESENT_INTERVAL_IMMEDIATE : PRESENT_INTERVAL_DEFAULT;
    presentParams.multiSampleType = 0;
    return true;
}

bool wsRenderDevice::checkCaps(bool& vertexShadersBelow3) {
    // Only the low 16 bits hold the major and minor version: a value ending in 0x0300 is model
    // 3.0, and one ending in 0x0200 is below it.
    vertexShadersBelow3 = (caps.vertexShaderVersion & 0xFFFF) < 0x300;
    // The checks run in order and only the first unmet requirement is reported, after the common
    // prefix.
    const char* reason = nullptr;
    if ((caps.pixelShaderVersion & 0xFFFF) < 0x300)
        reason = "Pixel Shader v3.0 is required.";
    else if ((caps.textureCaps & PTEXTURECAPS_POW2) && !(caps.textureCaps & PTEXTURECAPS_NONPOW2CONDITIONAL))
        reason = "NP2 texture support is required.";
    else if (caps.textureCaps & PTEXTURECAPS_SQUAREONLY)
        reason = "Non-square texture support is required.";
    else if (caps.maxTextureWidth < 4096 || caps.maxTextureHeight < 4096)
        reason = "4096x4096 textures required";
    else if (caps.numSimultaneousRTs < 3)
        reason = "At least 3 simultaneous render targers are required.";
    if (!reason) return true;
    errorText = std::string(kCapsPrefix) + reason;
    return false;
}

// Sets bit n of multisampleSupport for each sample count n from 2 to 16 that all four checks
// allow. Support for counts 2, 4 and 8 gives 0x114. The mode list is always taken for X8R8G8B8,
// whatever display format was chosen.
bool wsRenderDevice::enumerateDisplayModes(Format desktopFormat, Format displayFormat, Format depthFormat) {
    multisampleSupport = 0;
    for (uint32_t n = 2; n <= 16; ++n) {
        if (succeeded(direct3d->checkDeviceMultiSampleType(adapter, deviceType, desktopFormat, true, n, nullptr)) &&
            succeeded(direct3d->checkDeviceMultiSampleType(adapter, deviceType, depthFormat, true, n, nullptr)) &&
            succeeded(direct3d->checkDeviceMultiSampleType(adapter, deviceType, displayFormat, false, n, nullptr)) &&
            succeeded(direct3d->checkDeviceMultiSampleType(adapter, deviceType, depthFormat, false, n, nullptr)))
            multisampleSupport |= 1u << n;
    }
    const uint32_t count = direct3d->getAdapterModeCount(adapter, FMT_X8R8G8B8);
    displayModes.clear();
    displayModes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        DisplayMode mode;
        // A mode the adapter fails to return is left out; it does not fail the whole list.
        if (succeeded(direct3d->enumAdapterModes(adapter, FMT_X8R8G8B8, i, mode)))
            displayModes.push_back({mode.width, mode.height, mode.refreshRate});
    }
    if (displayModes.empty()) {
        errorText = "Failed to find any suitable display modes!";
        return false;
    }
    return true;
}

void wsRenderDevice::chooseDisplayMode() {
    const uint32_t wantW = windowWidth, wantH = windowHeight;
    if (fullScreen) {
        wsDisplayModeEntry above{0xFFFFFFFFu, 0xFFFFFFFFu, 0}, below{0, 0, 0};
        bool aboveTaken = false, exact = false;
        // An exact match keeps the size. Otherwise above holds the first fitting mode and is
        // replaced only by a fitting mode no wider and no taller than it. Wanting 1000 x 700 from
        // 800 x 600, 1024 x 768, 1280 x 720 and 1920 x 1080 picks 1024 x 768; below ends at 1920 x
        // 1080 and is used only when nothing fits.
        for (const wsDisplayModeEntry& m : displayModes) {
            if (m.width == wantW && m.height == wantH) {
                exact = true;
                break;
            }
            if (m.width >= wantW && m.height >= wantH && !(m.width > above.width || m.height > above.height)) {
                above = m;
                aboveTaken = true;
            } else if (m.width >= below.width && m.height >= below.height) {
                below = m;
            }
        }
        if (!exact) {
            const wsDisplayModeEntry& chosen = aboveTaken ? above : below;
            setWindowSize(chosen.width, chosen.height);
        }
    } else {
        // Windowed: the widest listed width, with the height raised only by modes at least that
        // wide. For 1920 x 1080 then 1280 x 1024 this gives 1920 x 1080, and if either wanted side
        // is larger, both sides are replaced.
        uint32_t largestW = 0, largestH = 0;
        for (const wsDisplayModeEntry& m : displayModes) {
            if (m.width >= largestW) {
                largestW = m.width;
                if (m.height > largestH) largestH = m.height;
            }
        }
        if (wantW > largestW || wantH > largestH) setWindowSize(largestW, largestH);
    }
    currentSettings.width = windowWidth;
    currentSettings.height = windowHeight;
    // The desktop's refresh rate, not the chosen mode's.
    currentSettings.refreshRate = desktopMode.refreshRate;
    presentParams.backBufferWidth = windowWidth;
    presentParams.backBufferHeight = windowHeight;
    presentParams.multiSampleType = 0;
    presentParams.windowed = fullScreen ? 0 : 1;
    presentParams.fullScreenRefreshRate = 0;
}

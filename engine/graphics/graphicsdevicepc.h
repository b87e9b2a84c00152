// The PC side of the graphics service: display modes and settings, quality
// switches, screenshots and captures.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"

class elGraphicsDevicePC {
public:
    // One display mode: width, height, refresh rate and a zero word.
    struct DisplayMode {
        uint32_t width, height, refreshRate, reserved;
    };
    struct DisplaySettings {
        uint32_t width = 0, height = 0, refreshRate = 0, multisampleCount = 0;
    };

    virtual uint32_t getDisplayModeCount() = 0;
    // Null for an index past the list.
    virtual const DisplayMode* getDisplayMode(uint32_t index) = 0;
    virtual void getDisplaySettings(DisplaySettings& settings, bool& fullScreen, bool& displayFlag) = 0;
    virtual void getWindowSize(uint32_t& width, uint32_t& height) = 0;
    virtual uint32_t getMultisampleSupport() = 0;
    virtual bool applyDisplaySettings(const DisplaySettings& settings, bool fullScreen, bool displayFlag) = 0;
    virtual void setPostEffectQuality(int32_t value, bool apply) = 0;
    virtual int32_t getPostEffectQuality() = 0;
    virtual void setMaxAnisotropy(uint32_t value, bool apply) = 0;
    virtual uint32_t getMaxAnisotropy() = 0;
    virtual void setHalfSpeedOption(bool on, bool apply) = 0;
    virtual bool getHalfSpeedOption() = 0;
    virtual bool setShadowScaleIndex(int32_t index) = 0;
    virtual int32_t getShadowScaleIndex() = 0;
    virtual bool isForeground() = 0;
    // False without a display device: there are then no display settings to
    // keep, and saveDisplaySettings tries no write.
    virtual bool hasDisplayDevice() = 0;
    virtual bool saveDisplaySettings() = 0;
    virtual void setLetterbox(bool on) = 0;
    virtual bool getLetterbox() = 0;
    virtual void setContexts2dFlag(bool on) = 0;
    virtual bool getContexts2dFlag() = 0;
    virtual void requestScreenshot(const char* name, int32_t tiles, uint32_t flags) = 0;
    virtual void requestCapture(const char* name, const elMatrix43& transform, int32_t size, uint32_t flags,
                                uint32_t viewTag) = 0;
    virtual ~elGraphicsDevicePC() = default;

    // The fixed 1280 x 720 presentation of the UI screen; off until a screen
    // switches it on.
    void setFixedUiSize(bool on) { fixedScreenMode = on; }
    bool isFixedScreenMode() const { return fixedScreenMode; }

private:
    bool fixedScreenMode = false;
};

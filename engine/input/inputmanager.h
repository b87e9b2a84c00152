#pragma once
// The engine's one input service: four per-player devices (players 0..3).
// Game code reaches input only through this interface and elInputDevice.
#include "engine/core/singleton.h"

class elInputDevice;

class elInputManager {
public:
    virtual ~elInputManager() = default;

    // Device of one player, 0..3 (callers pass a valid player).
    virtual elInputDevice* getDevice(int player) = 0;
    // Platform-specific index of an input code; none on this platform.
    virtual int getPlatformIndex(int code) = 0;
    virtual bool isInputAvailable() = 0;
    virtual bool isInputReady() = 0;
    // Bit i set: device i is refreshed every frame.
    virtual void setActiveDevices(unsigned mask) = 0;
    virtual unsigned getActiveDevices() = 0;
    // Refresh for a game sub-step after the first (no time passes).
    virtual void update() = 0;

    static elInputManager* instance() { return elSingleton<elInputManager>::instance(); }
};

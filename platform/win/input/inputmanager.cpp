#include "platform/win/input/inputmanager.h"

#include "platform/host/pad/pad.h"
#include "platform/win/input/inputhost.h"

namespace {
wsInputManager* theManager = nullptr;
}

wsInputManager* wsInputManager::create() {
    if (!theManager) {
        hostpad::initialise();
        theManager = new wsInputManager;
    }
    return theManager;
}

wsInputManager* wsInputManager::instance() { return theManager; }

wsInputManager::wsInputManager() = default;

wsInputManager::~wsInputManager() {
    if (theManager == this) theManager = nullptr;
}

void wsInputManager::createDevices() {}

void wsInputManager::update(float) {}

void wsInputManager::update() { update(0.0f); }

void wsInputManager::setKey(unsigned code, bool down) {
    if (code < kKeys) keys_[code].store(down ? 1 : 0, std::memory_order_relaxed);
}

void wsInputManager::activate() {
    hostpad::enable(true);
    active_.store(1, std::memory_order_relaxed);
}

void wsInputManager::deactivate() {
    active_.store(0, std::memory_order_relaxed);
    hostpad::enable(false);
    for (auto& b : mouseButtons_) b.store(0, std::memory_order_relaxed);
    for (int axis = 0; axis < 2; ++axis) {
        wheelLines_[axis].store(0, std::memory_order_relaxed);
        wheelRemainder_[axis] = 0;
    }
    for (auto& k : keys_) k.store(0, std::memory_order_relaxed);
}

void wsInputManager::onKeyMessage(unsigned message, unsigned wparam) {
    switch (message) {
        case wsMsgKeyDown: setKey(wparam, true); break;
        case wsMsgKeyUp: setKey(wparam, false); break;
        case wsMsgSysKeyDown:
            if (wparam == unsigned(wsKeyAlt) || wparam == unsigned(wsKeyF10)) setKey(wparam, true);
            break;
        case wsMsgSysKeyUp:
            // While Alt is held every release arrives as a system key; a key
            // pressed before Alt must still come up.
            setKey(wparam, false);
            break;
        default: break;
    }
}

void wsInputManager::onMouseMessage(unsigned, unsigned) {}

void wsInputManager::restrictPadPolling(bool) {}

elInputDevice* wsInputManager::getDevice(int player) { return reinterpret_cast<elInputDevice*>(devices_[player]); }
int wsInputManager::getPlatformIndex(int) { return -1; }
bool wsInputManager::isInputAvailable() { return true; }
bool wsInputManager::isInputReady() { return true; }
void wsInputManager::setActiveDevices(unsigned mask) { activeDeviceMask_.store(mask, std::memory_order_relaxed); }
unsigned wsInputManager::getActiveDevices() { return activeDeviceMask_.load(std::memory_order_relaxed); }
void wsInputManager::wheelStep(int, int) {}
void wsInputManager::buttonDown(int) {}
void wsInputManager::buttonUp(int) {}

#include "platform/win/input/inputmanager.h"

#include "platform/host/pad/pad.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputhost.h"
#include "platform/win/input/inputx360.h"
#include "platform/win/input/windowinputhost.h"

namespace {

wsInputManager* theManager = nullptr;
wsWindowInputHost windowHost;

constexpr int kWheelDelta = 120;  // one notch
constexpr unsigned kMaxWheelLines = 6;

int signedHighWord(unsigned v) { return int(int16_t(uint16_t(v >> 16))); }

}  // namespace

wsInputManager* wsInputManager::create() {
    if (!theManager) {
        hostpad::initialise();
        // The process's manager reads the main window; tests that make their
        // own managers keep whatever host they installed.
        wsSetInputHost(&windowHost);
        theManager = new wsInputManager;
    }
    return theManager;
}

wsInputManager* wsInputManager::instance() { return theManager; }

wsInputManager::wsInputManager() : elSingleton<elInputManager>(this) {}

wsInputManager::~wsInputManager() {
    for (wsInput*& d : devices_) {
        delete d;
        d = nullptr;
    }
    if (theManager == this) theManager = nullptr;
}

void wsInputManager::createDevices() {
    for (int i = 0; i < kPlayers; ++i) {
        if (!devices_[i]) devices_[i] = new wsInput(this, i);
    }
}

void wsInputManager::update(float seconds) {
    // The system's key state decides the modifiers; the combined codes
    // follow from the left and right keys.
    wsInputHost& host = wsGetInputHost();
    static const int kPairs[3][3] = {
        {wsKeyLeftControl, wsKeyRightControl, wsKeyControl},
        {wsKeyLeftShift, wsKeyRightShift, wsKeyShift},
        {wsKeyLeftAlt, wsKeyRightAlt, wsKeyAlt},
    };
    for (const auto& pair : kPairs) {
        const bool left = host.isKeyDown(pair[0]);
        const bool right = host.isKeyDown(pair[1]);
        setKey(pair[0], left);
        setKey(pair[1], right);
        setKey(pair[2], left || right);
    }

    // A release can arrive in a form the window procedure does not record
    // (a key let go while Alt is held comes as a system key); no key may stay
    // down once the system says it is up.
    if (host.tracksAllKeys()) {
        for (int k = 0; k < kKeys; ++k) {
            if (keys_[k].load(std::memory_order_relaxed) && !host.isKeyDown(k)) setKey(unsigned(k), false);
        }
    }

    // A button an activation found held saw its press in another window, and
    // its release may go there too: it follows the device until the window
    // hears of the button again.
    for (int b = 0; b < kMouseButtons; ++b) {
        if (!foundHeld_[b].load(std::memory_order_relaxed) || host.isMouseButtonDown(b)) continue;
        if (foundHeld_[b].exchange(0, std::memory_order_relaxed)) {
            int32_t held = 1;
            mouseButtons_[b].compare_exchange_strong(held, 0, std::memory_order_relaxed);
        }
    }

    for (int k = 0; k < kKeys; ++k) framePresses_[k] = keyPresses_[k].exchange(0, std::memory_order_relaxed);
    for (int b = 0; b < kMouseButtons; ++b) {
        frameButtonPresses_[b] = buttonPresses_[b].exchange(0, std::memory_order_relaxed);
        frameButtonsHeldAgain_[b] = heldAgain_[b].exchange(0, std::memory_order_relaxed);
    }

    const uint32_t mask = activeDeviceMask_.load(std::memory_order_relaxed);
    for (int i = 0; i < kPlayers; ++i) {
        if ((mask & (1u << i)) && devices_[i]) devices_[i]->update(seconds);
    }
}

void wsInputManager::update() { update(0.0f); }

void wsInputManager::setKey(unsigned code, bool down) {
    if (code >= unsigned(kKeys)) return;
    // A key going down is latched until the next frame takes it.
    if (keys_[code].exchange(down ? 1 : 0, std::memory_order_relaxed) == 0 && down)
        keyPresses_[code].store(1, std::memory_order_relaxed);
}

void wsInputManager::activate() {
    hostpad::enable(true);
    // Deactivation let go of every button, but one still held now was never
    // released: it reads as held again, as it did before, with no new press.
    wsInputHost& host = wsGetInputHost();
    for (int b = 0; b < kMouseButtons; ++b) {
        if (!host.isMouseButtonDown(b)) continue;
        int32_t up = 0;
        if (mouseButtons_[b].compare_exchange_strong(up, 1, std::memory_order_relaxed)) {
            heldAgain_[b].store(1, std::memory_order_relaxed);
            foundHeld_[b].store(1, std::memory_order_relaxed);
        }
    }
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
    for (auto& k : keyPresses_) k.store(0, std::memory_order_relaxed);
    for (auto& b : buttonPresses_) b.store(0, std::memory_order_relaxed);
    for (auto& b : heldAgain_) b.store(0, std::memory_order_relaxed);
    for (auto& b : foundHeld_) b.store(0, std::memory_order_relaxed);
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

void wsInputManager::buttonDown(int button) {
    if (captureCount_ == 0) wsGetInputHost().captureMouse();
    ++captureCount_;
    if (button >= 0) {
        foundHeld_[button].store(0, std::memory_order_relaxed);
        mouseButtons_[button].store(1, std::memory_order_relaxed);
        buttonPresses_[button].store(1, std::memory_order_relaxed);
    }
}

void wsInputManager::buttonUp(int button) {
    --captureCount_;
    if (captureCount_ <= 0) {
        wsGetInputHost().releaseMouse();
        captureCount_ = 0;
    }
    if (button >= 0) {
        foundHeld_[button].store(0, std::memory_order_relaxed);
        mouseButtons_[button].store(0, std::memory_order_relaxed);
    }
}

void wsInputManager::buttonDoubleClick(int button) {
    if (button < 0) return;
    foundHeld_[button].store(0, std::memory_order_relaxed);
    mouseButtons_[button].store(2, std::memory_order_relaxed);
}

void wsInputManager::onMouseMessage(unsigned message, unsigned wparam) {
    const int high = signedHighWord(wparam);
    const int extra = high == 1 ? 3 : high == 2 ? 4 : -1;
    switch (message) {
        case wsMsgLButtonDown: buttonDown(0); break;
        case wsMsgMButtonDown: buttonDown(1); break;
        case wsMsgRButtonDown: buttonDown(2); break;
        case wsMsgXButtonDown: buttonDown(extra); break;
        case wsMsgLButtonUp: buttonUp(0); break;
        case wsMsgMButtonUp: buttonUp(1); break;
        case wsMsgRButtonUp: buttonUp(2); break;
        case wsMsgXButtonUp: buttonUp(extra); break;
        case wsMsgLButtonDoubleClick: buttonDoubleClick(0); break;
        case wsMsgMButtonDoubleClick: buttonDoubleClick(1); break;
        case wsMsgRButtonDoubleClick: buttonDoubleClick(2); break;
        case wsMsgXButtonDoubleClick: buttonDoubleClick(extra); break;
        case wsMsgMouseWheel: wheelStep(1, high); break;
        case wsMsgMouseHWheel: wheelStep(0, high); break;
        default: break;
    }
}

// Turns a wheel delta into whole lines, keeping what is left for the next
// message. Lines add up until a device takes them, so several wheel
// messages in one frame are all counted.
void wsInputManager::wheelStep(int axis, int delta) {
    unsigned setting = 0;
    int lines = 3;
    if (wsGetInputHost().getWheelScrollLines(setting)) {
        lines = setting == 0 ? 1 : setting > kMaxWheelLines ? int(kMaxWheelLines) : int(setting);
    }
    const int sum = delta + wheelRemainder_[axis];
    const int produced = lines * sum / kWheelDelta;
    wheelLines_[axis].fetch_add(produced, std::memory_order_relaxed);
    wheelRemainder_[axis] = sum - (produced * kWheelDelta) / lines;
}

void wsInputManager::restrictPadPolling(bool on) {
    for (wsInput* d : devices_) {
        if (d) d->pad()->setSkipPolling(on && !d->pad()->wasConnectedAtStart());
    }
}

elInputDevice* wsInputManager::getDevice(int player) {
    return player >= 0 && player < kPlayers ? devices_[player] : nullptr;
}
int wsInputManager::getPlatformIndex(int) { return -1; }
bool wsInputManager::isInputAvailable() { return true; }
bool wsInputManager::isInputReady() { return true; }
void wsInputManager::setActiveDevices(unsigned mask) { activeDeviceMask_.store(mask, std::memory_order_relaxed); }
unsigned wsInputManager::getActiveDevices() { return activeDeviceMask_.load(std::memory_order_relaxed); }

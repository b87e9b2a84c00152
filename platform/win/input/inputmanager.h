#pragma once
// The input manager of this platform: four player devices, and the raw
// keyboard and mouse state that the window procedure feeds it.
#include <atomic>
#include <cstdint>

#include "engine/input/inputmanager.h"

class wsInput;

// Message numbers the window procedure passes on.
enum : unsigned {
    wsMsgKeyDown = 0x0100,
    wsMsgKeyUp = 0x0101,
    wsMsgSysKeyDown = 0x0104,
    wsMsgSysKeyUp = 0x0105,
    wsMsgMouseMove = 0x0200,
    wsMsgLButtonDown = 0x0201,
    wsMsgLButtonUp = 0x0202,
    wsMsgLButtonDoubleClick = 0x0203,
    wsMsgRButtonDown = 0x0204,
    wsMsgRButtonUp = 0x0205,
    wsMsgRButtonDoubleClick = 0x0206,
    wsMsgMButtonDown = 0x0207,
    wsMsgMButtonUp = 0x0208,
    wsMsgMButtonDoubleClick = 0x0209,
    wsMsgMouseWheel = 0x020A,
    wsMsgXButtonDown = 0x020B,
    wsMsgXButtonUp = 0x020C,
    wsMsgXButtonDoubleClick = 0x020D,
    wsMsgMouseHWheel = 0x020E,
};

// Virtual-key codes the input layer treats specially.
enum : int {
    wsKeyShift = 16,
    wsKeyControl = 17,
    wsKeyAlt = 18,
    wsKeySpace = 32,
    wsKeyF10 = 121,
    wsKeyLeftShift = 160,
    wsKeyRightShift = 161,
    wsKeyLeftControl = 162,
    wsKeyRightControl = 163,
    wsKeyLeftAlt = 164,
    wsKeyRightAlt = 165,
};

class wsInputManager : public elInputManager, public elSingleton<elInputManager> {
public:
    static constexpr int kPlayers = 4;
    static constexpr int kKeys = 256;
    static constexpr int kMouseButtons = 5;  // left, middle, right, extra 1, extra 2

    // Creates the one manager (later calls return the same one).
    static wsInputManager* create();
    // The manager made by create(), or null.
    static wsInputManager* instance();
    // The manager registered as the engine's input service (the latest made).
    static wsInputManager* current() { return static_cast<wsInputManager*>(elSingleton<elInputManager>::instance()); }

    wsInputManager();
    ~wsInputManager() override;
    wsInputManager(const wsInputManager&) = delete;
    wsInputManager& operator=(const wsInputManager&) = delete;

    // Makes the four player devices (once; later calls do nothing).
    void createDevices();
    // Per-frame refresh of every active device.
    void update(float seconds);

    // Window activation: pads enabled, active flag set, and the mouse buttons
    // the host still holds read as held again (without a press); each such
    // button then follows the host's state every frame until the window gets
    // a message for it, so a release that went to another window is not missed.
    void activate();
    // Window deactivation: pads disabled, keys, buttons and wheel cleared.
    void deactivate();
    // Key messages (key down/up, system key down/up) with the key code.
    void onKeyMessage(unsigned message, unsigned wparam);
    // Mouse messages from mouse move to the horizontal wheel.
    void onMouseMessage(unsigned message, unsigned wparam);
    // On: pads that were absent when the devices were made are no longer
    // polled. Off: every pad is polled.
    void restrictPadPolling(bool on);

    // elInputManager
    elInputDevice* getDevice(int player) override;
    int getPlatformIndex(int code) override;
    bool isInputAvailable() override;
    bool isInputReady() override;
    void setActiveDevices(unsigned mask) override;
    unsigned getActiveDevices() override;
    void update() override;

    // Null for a player outside 0..3.
    wsInput* device(int player) const { return player >= 0 && player < kPlayers ? devices_[player] : nullptr; }

    // Raw state, written by the window procedure (primary thread) and read
    // by the devices (main game thread). Each value is handed over whole.
    bool isActive() const { return active_.load(std::memory_order_relaxed) != 0; }
    uint8_t key(int code) const { return keys_[code].load(std::memory_order_relaxed); }
    void setKey(unsigned code, bool down);
    int32_t mouseButton(int index) const { return mouseButtons_[index].load(std::memory_order_relaxed); }
    // Whether the key or mouse button went down since the frame before: a press
    // released again before the devices read the state still counts once.
    // Taken once per frame by update, so every device sees the same presses.
    bool keyPressedThisFrame(int code) const { return code >= 0 && code < kKeys && framePresses_[code] != 0; }
    bool mouseButtonPressedThisFrame(int index) const {
        return index >= 0 && index < kMouseButtons && frameButtonPresses_[index] != 0;
    }
    // Whether the button, let go by a deactivation, was found still held at
    // the activation since the frame before: it continues a hold, not a press.
    bool mouseButtonHeldAgainThisFrame(int index) const {
        return index >= 0 && index < kMouseButtons && frameButtonsHeldAgain_[index] != 0;
    }
    // Whole wheel lines gathered since the last take; axis 0 horizontal,
    // 1 vertical. Taking them leaves 0.
    int32_t takeWheelLines(int axis) { return wheelLines_[axis].exchange(0, std::memory_order_relaxed); }
    int32_t wheelLines(int axis) const { return wheelLines_[axis].load(std::memory_order_relaxed); }
    int32_t wheelRemainder(int axis) const { return wheelRemainder_[axis]; }
    int32_t captureCount() const { return captureCount_; }

private:
    void wheelStep(int axis, int delta);
    void buttonDown(int button);
    void buttonUp(int button);
    void buttonDoubleClick(int button);

    wsInput* devices_[kPlayers] = {};
    std::atomic<uint32_t> activeDeviceMask_{1};
    std::atomic<int32_t> mouseButtons_[kMouseButtons] = {};
    std::atomic<int32_t> wheelLines_[2] = {};
    int32_t wheelRemainder_[2] = {};  // primary thread only
    std::atomic<uint8_t> keys_[kKeys] = {};
    // Presses latched by the window procedure, and those taken for this frame.
    std::atomic<uint8_t> keyPresses_[kKeys] = {};
    std::atomic<uint8_t> buttonPresses_[kMouseButtons] = {};
    uint8_t framePresses_[kKeys] = {};
    uint8_t frameButtonPresses_[kMouseButtons] = {};
    // Buttons an activation found still held, and those taken for this frame.
    std::atomic<uint8_t> heldAgain_[kMouseButtons] = {};
    uint8_t frameButtonsHeldAgain_[kMouseButtons] = {};
    // Buttons held since an activation found them held, with no message for
    // them since: update lets go of each once the host says it is up.
    std::atomic<uint8_t> foundHeld_[kMouseButtons] = {};
    std::atomic<uint8_t> active_{0};
    int32_t captureCount_ = 0;  // primary thread only
};

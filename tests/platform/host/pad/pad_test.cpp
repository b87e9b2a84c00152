// Drives the SDL pad layer with SDL's virtual joysticks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/host/pad/pad.h"

namespace {

// What the virtual pad's rumble callback last received and how many times it ran, so a test can
// tell whether a vibration request reached the device.
struct Rumble {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

// Returning 0 tells SDL the rumble succeeded.
int onRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* r = static_cast<Rumble*>(userdata);
    ++r->calls;
    r->low = low;
    r->high = high;
    return 0;
}

// One virtual game controller, detached when it goes.
struct VirtualPad {
    // deviceIndex stays -1 and joystick stays null when SDL refuses the virtual device, so tests
    // check joystick before using the pad.
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
    Rumble rumble;

    VirtualPad() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        desc.userdata = &rumble;
        desc.Rumble = onRumble;
        // SDL keeps the address of this pad's rumble field as userdata, so the pad must stay where
        // it was built for the callback to reach it.
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        if (deviceIndex >= 0) joystick = SDL_JoystickOpen(deviceIndex);
    }
    ~VirtualPad() { unplug(); }
    // Detaching a virtual device needs its current device index, so the devices are searched for
    // the instance id taken before the close. A second call returns at once because joystick is
    // then null.
    void unplug() {
        if (!joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
};

struct PadLayer : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(hostpad::initialise());
        hostpad::enable(true);
    }
    void TearDown() override {
        // Re-enabling comes first, so a test that ends with the layer disabled does not pass that
        // on to the next test.
        hostpad::enable(true);
        hostpad::PadState s;
        for (int slot = 0; slot < hostpad::kSlots; ++slot) hostpad::getState(slot, s);  // drop detached pads
    }
};

TEST_F(PadLayer, ButtonsSticksAndTriggers) {
    VirtualPad pad;
    ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
    const struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, hostpad::kA},
        {SDL_CONTROLLER_BUTTON_B, hostpad::kB},
        {SDL_CONTROLLER_BUTTON_X, hostpad::kX},
        {SDL_CONTROLLER_BUTTON_Y, hostpad::kY},
        {SDL_CONTROLLER_BUTTON_START, hostpad::kStart},
        {SDL_CONTROLLER_BUTTON_BACK, hostpad::kBack},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, hostpad::kDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, hostpad::kDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, hostpad::kDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, hostpad::kDpadRight},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, hostpad::kLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, hostpad::kRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, hostpad::kLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, hostpad::kRightShoulder},
    };
    hostpad::PadState s;
    // Each button alone must give exactly its own bit, so it is released before the next one is
    // pressed.
    for (const auto& b : buttons) {
        pad.button(b.button, true);
        ASSERT_TRUE(hostpad::getState(0, s));
        EXPECT_EQ(s.buttons, b.bit) << b.button;
        pad.button(b.button, false);
    }

    const struct {
        SDL_GameControllerAxis axis;
        Sint16 value;
        // Pointer to the PadState field the case reads, so one loop covers all four stick fields.
        int16_t hostpad::PadState::*stick;
        int16_t expected;
    } sticks[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, &hostpad::PadState::thumbLX, 32767},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, &hostpad::PadState::thumbLX, -32768},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, &hostpad::PadState::thumbLY, 32767},  // pushed up
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, &hostpad::PadState::thumbLY, -32767},
        {SDL_CONTROLLER_AXIS_RIGHTX, 1234, &hostpad::PadState::thumbRX, 1234},
        {SDL_CONTROLLER_AXIS_RIGHTY, -1234, &hostpad::PadState::thumbRY, 1234},
    };
    // X passes through unchanged, while Y is negated so that up reads positive. The negation of
    // -32768 is held at 32767, and 32767 becomes -32767.
    for (const auto& c : sticks) {
        pad.axis(c.axis, c.value);
        ASSERT_TRUE(hostpad::getState(0, s));
        EXPECT_EQ(s.*(c.stick), c.expected) << c.axis << " " << c.value;
        // The axis is centred again so the next case starts neutral.
        pad.axis(c.axis, 0);
    }

    // The virtual pad's trigger axes span the full range; the controller
    // layer turns them into 0..32767, which the pad layer reduces to a byte.
    const struct {
        Sint16 raw;
        uint8_t byte;
    } triggers[] = {{-32768, 0}, {-32768 + 256, 0}, {-32768 + 260, 1}, {0, 127}, {32767, 255}};
    // These cases fix where the byte first leaves 0, between 256 and 260 above the bottom of the
    // range, and put the midpoint at 127 rather than 128.
    for (const auto& t : triggers) {
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, t.raw);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, t.raw);
        ASSERT_TRUE(hostpad::getState(0, s));
        EXPECT_EQ(s.leftTrigger, t.byte) << t.raw;
        EXPECT_EQ(s.rightTrigger, t.byte) << t.raw;
    }
}

// packet is non-zero, repeats while nothing changes between readings, and differs once a reading
// changes.
TEST_F(PadLayer, PacketChangesOnlyWithReadings) {
    VirtualPad pad;
    ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
    hostpad::PadState a, b, c;
    ASSERT_TRUE(hostpad::getState(0, a));
    ASSERT_TRUE(hostpad::getState(0, b));
    EXPECT_NE(a.packet, 0u);
    EXPECT_EQ(a.packet, b.packet);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(hostpad::getState(0, c));
    EXPECT_NE(c.packet, b.packet);
}

// A pad takes the lowest free slot and keeps it while others leave. The first pad gets 0 and the
// second 1. Once the first goes, the third pad takes 0 again while the second stays in 1.
TEST_F(PadLayer, SlotsStayWhilePadsComeAndGo) {
    hostpad::PadState s;
    // Slot 0 is empty before any pad exists, and -1 and kSlots are out of range, so all three
    // reads fail.
    EXPECT_FALSE(hostpad::getState(0, s));
    EXPECT_FALSE(hostpad::getState(-1, s));
    EXPECT_FALSE(hostpad::getState(hostpad::kSlots, s));

    auto first = std::make_unique<VirtualPad>();
    ASSERT_TRUE(hostpad::getState(0, s));  // plugged in after start: found
    VirtualPad second;
    second.button(SDL_CONTROLLER_BUTTON_B, true);
    ASSERT_TRUE(hostpad::getState(1, s));
    EXPECT_EQ(s.buttons, hostpad::kB);

    first.reset();
    EXPECT_FALSE(hostpad::getState(0, s));
    ASSERT_TRUE(hostpad::getState(1, s));  // the second pad keeps its slot
    EXPECT_EQ(s.buttons, hostpad::kB);

    VirtualPad third;
    third.button(SDL_CONTROLLER_BUTTON_Y, true);
    ASSERT_TRUE(hostpad::getState(0, s));  // lowest free slot
    EXPECT_EQ(s.buttons, hostpad::kY);
}

// Disabling stops the rumble at once and makes readings neutral while the pad keeps its slot.
// Vibration requests made meanwhile are accepted but held back, and the last one is sent when the
// layer is enabled again.
TEST_F(PadLayer, VibrationAndDisabling) {
    VirtualPad pad;
    ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
    hostpad::PadState s;
    ASSERT_TRUE(hostpad::getState(0, s));
    ASSERT_TRUE(hostpad::setVibration(0, 1000, 2000));
    EXPECT_EQ(pad.rumble.low, 1000);
    EXPECT_EQ(pad.rumble.high, 2000);

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    hostpad::enable(false);
    EXPECT_EQ(pad.rumble.low, 0);
    EXPECT_EQ(pad.rumble.high, 0);
    ASSERT_TRUE(hostpad::getState(0, s));  // still there, but neutral
    EXPECT_EQ(s.buttons, 0);
    EXPECT_EQ(s.thumbLX, 0);
    const int calls = pad.rumble.calls;
    EXPECT_TRUE(hostpad::setVibration(0, 5, 6));
    EXPECT_EQ(pad.rumble.calls, calls);  // nothing reaches a disabled pad

    hostpad::enable(true);
    EXPECT_EQ(pad.rumble.low, 5);  // the last request comes back
    EXPECT_EQ(pad.rumble.high, 6);
    ASSERT_TRUE(hostpad::getState(0, s));
    EXPECT_EQ(s.buttons, hostpad::kA);
    // A slot with no pad refuses vibration, unlike a disabled pad.
    EXPECT_FALSE(hostpad::setVibration(2, 1, 1));  // no pad in that slot
}

// SDL power levels map to battery info. Unknown and the past-the-end value are refused. Empty
// through full become levels 0 to 3 of an unknown battery type, and wired reports as a wired
// battery at level 3.
TEST(PadBattery, PowerLevels) {
    const struct {
        int level;
        bool ok;
        uint8_t type, value;
    } cases[] = {
        {SDL_JOYSTICK_POWER_UNKNOWN, false, 0, 0},
        {SDL_JOYSTICK_POWER_EMPTY, true, hostpad::kBatteryUnknown, 0},
        {SDL_JOYSTICK_POWER_LOW, true, hostpad::kBatteryUnknown, 1},
        {SDL_JOYSTICK_POWER_MEDIUM, true, hostpad::kBatteryUnknown, 2},
        {SDL_JOYSTICK_POWER_FULL, true, hostpad::kBatteryUnknown, 3},
        {SDL_JOYSTICK_POWER_WIRED, true, hostpad::kBatteryWired, 3},
        {SDL_JOYSTICK_POWER_MAX, false, 0, 0},
    };
    for (const auto& c : cases) {
        hostpad::BatteryInfo info;
        EXPECT_EQ(hostpad::batteryFromPowerLevel(c.level, info), c.ok) << c.level;
        if (c.ok) {
            EXPECT_EQ(info.type, c.type) << c.level;
            EXPECT_EQ(info.level, c.value) << c.level;
        }
    }
}

}  // namespace

/*
 * Drives the pad layer through a fake host pad source, checking axis scaling, button mapping,
 * packet handling, unplugging, vibration timing, battery levels and restricted polling. Each
 * fixture test sets fake pad states, lets the manager create its devices, then calls update and
 * reads the results through the player device or through its pad. State set before createDevices
 * is what the devices find at creation.
 */
#include <gtest/gtest.h>

#include "input_fakes.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputx360.h"

namespace {

struct PadFixture : ::testing::Test {
    FakePads pads;
    FakeHost host;
    wsInputManager manager;

    wsInput& player(int i) { return *manager.device(i); }
    // The pad object under player i; the tests read raw pad state here and engine-mapped state
    // through player(i).
    wsInputX360& pad(int i) { return *manager.device(i)->pad(); }
};

struct AxisCase {
    int raw;
    int deadZone;
    float expected;
};

// The cases show the rule. Past the dead zone the positive side scales (raw - dz) / (32767 - dz),
// so 7850 gives 1/24918. The negative side uses dz + 1, so -7851 gives -1/24918 and -32768 gives
// exactly -1.
TEST(PadScale, DeadZonesAndFullScale) {
    const AxisCase cases[] = {
        {7849, 7849, 0.0f},
        {7850, 7849, 1.0f / 24918.0f},
        {-7849, 7849, 0.0f},
        {-7850, 7849, 0.0f},  // the negative side starts one unit later
        {-7851, 7849, -1.0f / 24918.0f},
        {32767, 7849, 1.0f},
        {-32768, 7849, -1.0f},
        {0, 7849, 0.0f},
        {8689, 8689, 0.0f},
        {32767, 8689, 1.0f},
        {-32768, 8689, -1.0f},
        // triggers: byte × 129 against dead zone 30
        {0 * 129, 30, 0.0f},
        {1 * 129, 30, 99.0f / 32737.0f},
        {254 * 129, 30, 32736.0f / 32737.0f},
        {255 * 129, 30, 1.0f},
    };
    // Triggers are a byte times 129 with dead zone 30. The byte 1 gives 99/32737, and 255 gives
    // 32895, which the case expects to come out as 1.0.
    for (const AxisCase& c : cases) {
        EXPECT_FLOAT_EQ(wsInputX360::scaleAxis(c.raw, c.deadZone), c.expected) << c.raw << " dz " << c.deadZone;
    }
}

TEST_F(PadFixture, SticksAndTriggersReachTheDevice) {
    hostpad::PadState s;
    s.thumbLX = 32767;
    s.thumbLY = -32768;
    s.thumbRX = 8690;
    s.thumbRY = 0;
    s.leftTrigger = 1;
    s.rightTrigger = 255;
    pads.set(0, s);
    manager.createDevices();
    manager.update(0.016f);
    EXPECT_TRUE(pad(0).isConnected());
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, -1.0f);
    // 8690 against the right stick's dead zone of 8689 gives one unit over a range of 32767 -
    // 8689.
    EXPECT_FLOAT_EQ(player(0).getStick(1).x, 1.0f / (32767 - 8689));
    // A left trigger byte of 1 scales to 99/32737, about 0.003.
    EXPECT_NEAR(player(0).getAxis(0), 0.003f, 0.0001f);
    EXPECT_FLOAT_EQ(player(0).getAxis(1), 1.0f);
    // Full-right x and full-negative y on the left stick show as the Right and Down directions.
    EXPECT_EQ(player(0).getDirections(), unsigned(elButtonRight | elButtonDown));
}

TEST_F(PadFixture, ButtonWordMapsToEngineBits) {
    const struct {
        uint16_t pad;
        unsigned engine;
    } cases[] = {
        {hostpad::kA, elButtonA},          {hostpad::kB, elButtonB},
        {hostpad::kX, elButtonX},          {hostpad::kY, elButtonY},
        {hostpad::kStart, elButtonStart},  {hostpad::kBack, elButtonBack},
        {hostpad::kDpadUp, elButtonUp},    {hostpad::kDpadDown, elButtonDown},
        {hostpad::kDpadLeft, elButtonLeft}, {hostpad::kDpadRight, elButtonRight},
        {hostpad::kRightThumb, elButtonRightStick},
        {hostpad::kLeftThumb, 0},          {hostpad::kLeftShoulder, 0},
        {hostpad::kRightShoulder, 0},
    };
    pads.set(0, {});
    manager.createDevices();
    for (const auto& c : cases) {
        hostpad::PadState s;
        s.buttons = c.pad;
        pads.set(0, s);
        manager.update(0.016f);
        // The thumb-press and shoulder bits map to no engine bit, yet the pad still reports them
        // down and pressed.
        EXPECT_EQ(player(0).getButtons(), c.engine) << std::hex << c.pad;
        EXPECT_TRUE(pad(0).isDown(c.pad));
        EXPECT_TRUE(pad(0).wasPressed(c.pad));
    }
}

TEST_F(PadFixture, UnchangedPacketKeepsPreviousReadings) {
    hostpad::PadState s;
    s.buttons = hostpad::kA;
    pads.set(0, s);
    manager.createDevices();
    manager.update(0.016f);
    // This changes the state without pads.set, so the packet number stays the same and the update
    // is expected to keep the kA reading.
    pads.pads[0].state.buttons = hostpad::kB;  // same packet number
    manager.update(0.016f);
    EXPECT_TRUE(player(0).isDown(elButtonA));
    EXPECT_FALSE(player(0).isDown(elButtonB));
}

TEST_F(PadFixture, UnplugWhileHeldReleasesOnce) {
    hostpad::PadState s;
    s.buttons = hostpad::kA;
    s.thumbLX = 32767;
    pads.set(0, s);
    // 0x3 turns on two devices.
    manager.setActiveDevices(0x3);
    manager.createDevices();
    manager.update(0.016f);
    ASSERT_TRUE(player(0).isDown(elButtonA));
    pads.unplug(0);
    manager.update(0.016f);
    EXPECT_FALSE(pad(0).isConnected());
    EXPECT_TRUE(player(0).wasReleased(elButtonA));
    // Player 0 without a pad now drives from the keyboard, so check player 1's
    // zeroing through the pad itself.
    EXPECT_FLOAT_EQ(pad(0).getStick(0).x, 0.0f);
    manager.update(0.016f);
    // The release is reported on the unplugging update only, not on the next one.
    EXPECT_FALSE(player(0).wasReleased(elButtonA));
}

// At 0.125 s per update, the 0.5 s run covers updates one to four, and the fifth sends zero.
TEST_F(PadFixture, VibrationRunsForItsTimePlusOneUpdate) {
    pads.set(0, {});
    manager.createDevices();
    manager.update(0.125f);
    pads.sent.clear();
    pad(0).vibrate(65535, 65535, 0.5f);
    std::vector<std::pair<int, int>> perUpdate;
    for (int i = 0; i < 6; ++i) {
        pads.sent.clear();
        manager.update(0.125f);
        perUpdate.push_back(pads.sent.empty() ? std::make_pair(-1, -1) : pads.sent.back().second);
    }
    // The start values go out on the first update after vibrate, and the unchanged motors are not
    // resent after that.
    EXPECT_EQ(perUpdate[0], std::make_pair(65535, 65535));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(perUpdate[i], std::make_pair(-1, -1)) << i;  // nothing resent
    EXPECT_EQ(perUpdate[4], std::make_pair(0, 0));  // the fifth update stops it
    EXPECT_EQ(perUpdate[5], std::make_pair(0, 0));  // the stopped state keeps being sent
}

TEST_F(PadFixture, DisabledVibrationIgnoresRequests) {
    pads.set(0, {});
    manager.createDevices();
    pad(0).setVibrationEnabled(false);
    pad(0).vibrate(65535, 65535, 1.0f);
    EXPECT_EQ(pad(0).motorLeft(), 0);
    // With vibration switched off, the request leaves both the motor and the timer at zero.
    EXPECT_FLOAT_EQ(pad(0).vibrationTimeLeft(), 0.0f);
    pads.sent.clear();
    manager.update(0.1f);
    ASSERT_FALSE(pads.sent.empty());
    EXPECT_EQ(pads.sent.back().second, std::make_pair(0, 0));
    // The device's short rumble goes through the same switch.
    pad(0).setVibrationEnabled(true);
    player(0).rumble();
    EXPECT_EQ(pad(0).motorLeft(), 65535);
    // The device's rumble sets the left motor to full for 0.1 s.
    EXPECT_FLOAT_EQ(pad(0).vibrationTimeLeft(), 0.1f);
}

TEST_F(PadFixture, BatteryLevels) {
    const struct {
        bool ok;
        uint8_t type, level;
        int expected;
    } cases[] = {
        {false, 0, 0, 4},
        {true, hostpad::kBatteryWired, 3, 4},
        {true, hostpad::kBatteryUnknown, 0, 0},
        {true, hostpad::kBatteryUnknown, 1, 1},
        {true, hostpad::kBatteryAlkaline, 2, 2},
        {true, hostpad::kBatteryAlkaline, 3, 3},
        {true, hostpad::kBatteryAlkaline, 7, 4},
        {true, hostpad::kBatteryDisconnected, 0, 0},
    };
    pads.set(1, {});
    manager.createDevices();
    for (const auto& c : cases) {
        pads.pads[1].batteryOk = c.ok;
        pads.pads[1].battery = {c.type, c.level};
        // A failed query and a wired pad both read 4. An unknown type passes the level through, an
        // alkaline level above 4 is held at 4, and a disconnected pad reads 0.
        EXPECT_EQ(pad(1).getBatteryLevel(), c.expected) << int(c.type) << "/" << int(c.level);
    }
    // Slot 2 never had a pad set, and it reads 4 like a failed query.
    EXPECT_EQ(pad(2).getBatteryLevel(), 4);  // no pad there
}

TEST_F(PadFixture, PadPluggedInAfterRestrictionIsFound) {
    manager.setActiveDevices(0xF);
    pads.set(0, {});
    manager.createDevices();
    manager.restrictPadPolling(true);
    const int before = pads.polls[1];
    for (int i = 0; i < 10; ++i) manager.update(0.016f);
    EXPECT_LT(pads.polls[1] - before, 10);  // an absent pad is not asked every update
    EXPECT_EQ(pads.polls[0] - before, 10);  // a pad present at start still is

    hostpad::PadState s;
    s.buttons = hostpad::kA;
    pads.set(1, s);
    bool found = false;
    // A pad plugged in under restriction must be found within one poll interval.
    for (int i = 0; i < wsInputX360::kRestrictedPollInterval && !found; ++i) {
        manager.update(0.016f);
        found = pad(1).isConnected();
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(player(1).isDown(elButtonA));

    manager.restrictPadPolling(false);
    const int p2 = pads.polls[2];
    manager.update(0.016f);
    // With the restriction lifted, an absent slot is polled again on every update.
    EXPECT_EQ(pads.polls[2], p2 + 1);
}

}  // namespace

// The scripted pad: the script reader's acceptance and refusals, and the
// readings the backend gives as its clock moves through the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/pad/padscript.h"

namespace {

using hostpad::PadState;
using hostpad::ScriptedBackend;
using hostpad::ScriptStep;

// Each line holds a time in seconds, buttons in decimal or hexadecimal, the two triggers, the left
// stick's X and Y, and optionally the right stick's X and Y. Blank lines and # comments,
// whole-line or trailing, are skipped.
TEST(PadScript, ReadsLinesWithCommentsHexButtonsAndOptionalRightStick) {
    const std::string text =
        "# seconds buttons lt rt lx ly\n"
        "\n"
        "0     0      0   0   0     0\n"
        "1.5   0x1010 12  255 -32768 32767   # A and start\n"
        "2.0   0      255 0   0     0     -5 7\n";
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hostpad::parsePadScript(text, steps, error)) << error;
    ASSERT_EQ(3u, steps.size());
    EXPECT_DOUBLE_EQ(1.5, steps[1].seconds);
    EXPECT_EQ(0x1010, steps[1].state.buttons);
    EXPECT_EQ(12, steps[1].state.leftTrigger);
    EXPECT_EQ(255, steps[1].state.rightTrigger);
    EXPECT_EQ(-32768, steps[1].state.thumbLX);
    EXPECT_EQ(32767, steps[1].state.thumbLY);
    EXPECT_EQ(-5, steps[2].state.thumbRX);
    EXPECT_EQ(7, steps[2].state.thumbRY);
}

TEST(PadScript, RefusesBadLinesNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 0 0 0 0\n", "line 1: expected 6 or 8 values"},
        {"0 0 0 0 0 0 0\n", "line 1: expected 6 or 8 values"},
        {"x 0 0 0 0 0\n", "line 1: bad time"},
        {"-1 0 0 0 0 0\n", "line 1: bad time"},
        {"nan 0 0 0 0 0\n", "line 1: bad time"},
        {"0 0x10000 0 0 0 0\n", "line 1: bad buttons"},
        {"0 0 256 0 0 0\n", "line 1: bad left trigger"},
        {"0 0 0 -1 0 0\n", "line 1: bad right trigger"},
        {"0 0 0 0 32768 0\n", "line 1: bad stick value"},
        {"0 0 0 0 0 1.5\n", "line 1: bad stick value"},
        {"# fine\n2 0 0 0 0 0\n1 0 0 0 0 0\n", "line 3: time goes backwards"},
    };
    for (const Case& c : cases) {
        // steps starts with one element, so the test can see that a refusal clears whatever the
        // caller passed in.
        std::vector<ScriptStep> steps(1);
        std::string error;
        EXPECT_FALSE(hostpad::parsePadScript(c.text, steps, error)) << c.text;
        // The message only has to contain the expected text, so it may carry more around it.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.text << " gave " << error;
        EXPECT_TRUE(steps.empty()) << c.text;
    }
}

// The first line is due at 0.5 s, so the first reading and the one at 0.25 s are neutral. The
// right trigger appears at 0.5 s, and the second line takes over from 1.0 s and holds to the end.
TEST(PadScript, BackendPlaysEachLineFromItsTimeOnSlotZeroOnly) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hostpad::parsePadScript("0.5 0 0 255 0 0\n1.0 0 200 0 0 0\n", steps, error)) << error;
    ScriptedBackend pad(steps);
    PadState s;
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(0, s.rightTrigger);  // neutral before the first line
    const uint32_t neutralPacket = s.packet;
    EXPECT_NE(0u, neutralPacket);
    pad.advance(0.25);
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(neutralPacket, s.packet);  // unchanged readings keep their packet
    pad.advance(0.25);
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(255, s.rightTrigger);
    EXPECT_NE(neutralPacket, s.packet);
    // A negative step is ignored rather than applied, so the reading stays the one due at 0.5 s.
    pad.advance(-5.0);  // the clock never goes back
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(255, s.rightTrigger);
    pad.advance(10.0);  // the last line holds
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(0, s.rightTrigger);
    EXPECT_EQ(200, s.leftTrigger);
    // Disabled pads read neutral; the other slots hold no pad.
    pad.enable(false);
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(0, s.leftTrigger);
    // Only slot 0 holds the scripted pad, and every other slot or a negative index reports no pad.
    for (int slot : {1, 2, 3, 4, -1}) EXPECT_FALSE(pad.getState(slot, s)) << slot;
}

// A disconnect line makes getState fail from its time on. At 2.0 s connect brings the pad back,
// but it reads a right trigger of 0, not the 100 from the line given while it was gone.
TEST(PadScript, DisconnectAndConnectLines) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hostpad::parsePadScript("0 0 0 255 0 0\n1 disconnect\n1.5 0 0 100 0 0\n2 connect\n", steps, error))
        << error;
    ScriptedBackend pad(steps);
    PadState s;
    const struct {
        double at;
        bool present;
        int rightTrigger;
    } cases[] = {{0.5, true, 255}, {1.0, false, 0}, {1.6, false, 0}, {2.0, true, 0}};
    // advance takes a step rather than a time, so the loop tracks the clock and steps by the gap
    // to each case's time.
    double clock = 0.0;
    for (const auto& c : cases) {
        pad.advance(c.at - clock);
        clock = c.at;
        EXPECT_EQ(c.present, pad.getState(0, s)) << c.at;
        if (c.present) EXPECT_EQ(c.rightTrigger, s.rightTrigger) << c.at;
    }
    // A word other than connect or disconnect in place of the values is refused, and these lines
    // must keep time order like any other.
    EXPECT_FALSE(hostpad::parsePadScript("1 unplug\n", steps, error));
    EXPECT_FALSE(hostpad::parsePadScript("2 connect\n1 disconnect\n", steps, error));
}

// Two backends built from the same steps and advanced by the same 1/60 s steps must give the same
// readings frame by frame.
TEST(PadScript, SameScriptAndClockStepsGiveSameReadings) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hostpad::parsePadScript("0 0 0 0 0 0\n0.1 0 0 128 0 0\n0.2 1 0 0 100 0\n", steps, error));
    std::vector<uint32_t> runs[2];
    for (auto& run : runs) {
        ScriptedBackend pad(steps);
        for (int frame = 0; frame < 20; ++frame) {
            PadState s;
            pad.getState(0, s);
            // Packet, right trigger and the low byte of the left stick's X are packed into one
            // number per frame, so the two runs compare as plain vectors.
            run.push_back(s.packet << 16 | s.rightTrigger << 8 | uint32_t(s.thumbLX & 0xFF));
            pad.advance(1.0 / 60.0);
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// A press and its release both due within one long frame (a busy machine's
// frame can outlast a short press) are still read one after the other: the
// press on one reading, the release on the next.
TEST(PadScript, APressShorterThanAFrameIsReadOnce) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hostpad::parsePadScript("0 0 0 0 0 0\n42 4096 0 0 0 0\n42.05 0 0 0 0 0\n", steps, error));
    ScriptedBackend pad(steps);
    PadState s;
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(0, s.buttons);
    pad.advance(43.0);  // one frame past both lines
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(4096, s.buttons);
    // There is no advance between these two reads, so the release shows up on the very next
    // reading.
    ASSERT_TRUE(pad.getState(0, s));
    EXPECT_EQ(0, s.buttons);
}

}  // namespace

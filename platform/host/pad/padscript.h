#pragma once
// A scripted pad for unattended runs: a timed list of pad readings played on
// slot 0, so that input takes the whole real path from the pad to the race.
//
// The script is text, one reading per line:
//   <seconds> <buttons> <left trigger> <right trigger> <LX> <LY> [<RX> <RY>]
// Buttons are a number (0x prefix for hexadecimal) of the button-word bits;
// triggers are 0..255 and sticks -32768..32767. Blank lines and text after '#'
// are ignored. A line "<seconds> disconnect" unplugs the pad from then on (it
// reads as absent) and "<seconds> connect" plugs it in again with neutral
// readings; reading lines keep the pad as it is. Times must not decrease. Before the first line's time, and when
// the script is empty, the pad reads neutral; from a line's time on it reads
// that line's values until the next line's time; a line that changes the
// buttons is read at least once even when the next line's time has come too.
//
// The clock is the game's own: the frame loop advances it by the frame time,
// so with a fixed frame time the same script gives the same readings on the
// same frames in every run.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pad/pad.h"

namespace hostpad {

struct ScriptStep {
    double seconds = 0.0;
    PadState state;  // packet unused
    bool connected = true;
};

// Parses a script. False, with a message naming the line, for a malformed
// line, a value out of range or a time that goes backwards.
bool parsePadScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

class ScriptedBackend final : public Backend {
public:
    explicit ScriptedBackend(std::vector<ScriptStep> steps);

    // Moves the script's clock on (negative or non-finite times are ignored).
    void advance(double seconds);
    double clock() const { return m_clock; }

    bool getState(int slot, PadState& out) override;
    bool setVibration(int slot, uint16_t left, uint16_t right) override;
    bool getBattery(int slot, BatteryInfo& out) override;
    void enable(bool on) override { m_enabled = on; }

private:
    std::vector<ScriptStep> m_steps;
    double m_clock = 0.0;
    bool m_enabled = true;
    size_t m_next = 0;  // the first line not yet read
    PadState m_due;     // the reading of the last line read
    bool m_dueConnected = true;
    PadState m_last;
    uint32_t m_packet = 0;
};

// Reads the script named by PELMAR_PAD_SCRIPT and installs it as the pad
// backend. True when the variable is unset (nothing to do) or the script was
// installed; false, with the message, when the file cannot be read or parsed.
bool installPadScriptFromEnvironment(std::string& error);
// Advances the installed script's clock; nothing when no script is installed.
void advancePadScript(double seconds);

}  // namespace hostpad

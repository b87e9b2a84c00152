#pragma once
// A scripted keyboard and mouse for unattended runs: timed presses of keys and
// mouse buttons fed to the input manager as the window procedure would feed
// them, on the game's own clock, so that a fixed frame time repeats a run.
//
// The script is text, one press per line:
//   <seconds> <key> <hold seconds>
// The key is a name (A..Z, 0..9, F1..F12, Return, Escape, Backspace, Tab,
// Space, Up, Down, Left, Right, Shift, LShift, RShift, Control, LControl,
// RControl, MouseLeft, MouseRight, MouseMiddle) or a virtual-key code 1..255.
// A hold of 0 presses and lets go before the next frame reads the keys.
// Blank lines and text after '#' are ignored; times must not decrease.
#include <string>
#include <vector>

class wsInputManager;

struct wsKeyPress {
    double seconds = 0.0;
    int code = 0;  // virtual-key code, or 256 + mouse button (0 left, 1 middle, 2 right)
    double hold = 0.0;
};

// A key name or number as the script takes it: the code, or -1.
int wsKeyScriptCode(const std::string& word);

// Parses a script. False, with a message naming the line, for a malformed line,
// an unknown key, a negative hold or a time that goes backwards.
bool wsParseKeyScript(const std::string& text, std::vector<wsKeyPress>& presses, std::string& error);

class wsKeyScript {
public:
    explicit wsKeyScript(const std::vector<wsKeyPress>& presses);

    // Moves the clock on and sends every press and release now due to the
    // manager, in time order.
    void advance(double seconds, wsInputManager& input);
    // Whether the script holds the key or mouse button now (the system's key
    // state for the modifiers and for letting go of keys the window never saw
    // released, and the device's button state).
    bool isHeld(int code) const;

private:
    struct Event {
        double seconds;
        int code;
        bool down;
    };
    std::vector<Event> m_events;
    size_t m_next = 0;
    double m_clock = 0.0;
    int m_holds[260] = {};
};

// Reads the script named by PELMAR_KEY_SCRIPT and installs it. True when the
// variable is unset or the script was installed; false with the message when
// the file cannot be read or parsed.
bool wsInstallKeyScriptFromEnvironment(std::string& error);
// Advances the installed script and feeds the manager; nothing without one.
void wsAdvanceKeyScript(double seconds, wsInputManager& input);
// Whether the installed script holds the key now (a key code, or a mouse
// button's script code).
bool wsKeyScriptHolds(int code);
// The script code of a mouse button (0 left, 1 middle, 2 right).
int wsKeyScriptMouseCode(int button);

/*
 * Turns script text into timed key presses, and then into a sorted list of down and up events that
 * advance() plays against a clock the caller feeds. Each event reaches the input manager as a key
 * or mouse message, or as deactivate or activate for the unfocus code. Per-code hold counts let
 * overlapping presses share one down and one up. A single script is installed globally from an
 * environment variable. The free functions forward to it and do nothing without one, and the
 * window input host asks it which codes are held.
 */
#include "platform/win/input/keyscript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "platform/host/os/timedscript.h"
#include "platform/win/input/inputmanager.h"

namespace {

// Mouse buttons take codes from 256: 256 is left, 257 middle and 258 right.
constexpr int kMouseBase = 256;
// Not a key: while "held", the window has lost its focus (as far as input goes).
constexpr int kUnfocus = kMouseBase + 3;

struct Named {
    const char* name;
    int code;
};

const Named kNames[] = {
    {"return", 13},      {"enter", 13},        {"escape", 27},       {"backspace", 8},   {"tab", 9},
    {"space", 32},       {"up", 38},           {"down", 40},         {"left", 37},       {"right", 39},
    {"shift", 16},       {"lshift", 160},      {"rshift", 161},      {"control", 17},    {"lcontrol", 162},
    {"rcontrol", 163},   {"mouseleft", kMouseBase + 0}, {"mousemiddle", kMouseBase + 1},
    {"mouseright", kMouseBase + 2}, {"unfocus", kUnfocus},
};

// Owns the installed script; installing again replaces it.
std::unique_ptr<wsKeyScript> g_installed;

}  // namespace

int wsKeyScriptCode(const std::string& word) {
    if (word.empty()) return -1;
    std::string lower;
    for (char c : word) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    // A single letter or digit is its own upper-case character code, so "a" gives 'A' and "7"
    // gives '7', not code 7.
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0])))
        return std::toupper(static_cast<unsigned char>(lower[0]));
    // A word made of f plus a digit is a function key or nothing. "f5" gives 0x70 + 4, while "f05"
    // and "f13" give -1 and are never tried as names.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' && std::isdigit(static_cast<unsigned char>(lower[1]))) {
        const int n = std::atoi(lower.c_str() + 1);
        if (n >= 1 && n <= 12 && lower == "f" + std::to_string(n)) return 0x70 + n - 1;
        return -1;
    }
    for (const Named& n : kNames)
        if (lower == n.name) return n.code;
    // Bare numbers of up to three digits give their own code in 1..255, so code 7 must be written
    // "07", since "7" is taken above.
    if (std::all_of(lower.begin(), lower.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
        lower.size() <= 3) {
        const int code = std::atoi(lower.c_str());
        if (code >= 1 && code <= 255) return code;
    }
    return -1;
}

bool wsParseKeyScript(const std::string& text, std::vector<wsKeyPress>& presses, std::string& error) {
    presses.clear();
    for (const host::TimedScriptLine& line : host::splitTimedScript(text)) {
        const std::vector<std::string>& words = line.words;
        const auto fail = [&](const char* what) {
            // Any failure clears the list, so the caller never sees a partial script.
            error = "key script line " + std::to_string(line.number) + ": " + what;
            presses.clear();
            return false;
        };
        if (words.size() != 3) return fail("expected <seconds> <key> <hold seconds>");
        wsKeyPress press;
        if (!host::readScriptSeconds(words[0], press.seconds)) return fail("bad time");
        // Equal times are allowed; only a decrease fails.
        if (!presses.empty() && press.seconds < presses.back().seconds) return fail("time goes backwards");
        press.code = wsKeyScriptCode(words[1]);
        if (press.code < 0) return fail("unknown key");
        if (!host::readScriptSeconds(words[2], press.hold)) return fail("bad hold");
        presses.push_back(press);
    }
    return true;
}

wsKeyScript::wsKeyScript(const std::vector<wsKeyPress>& presses) {
    for (const wsKeyPress& p : presses) {
        m_events.push_back({p.seconds, p.code, true});
        // The release comes at press time plus hold.
        m_events.push_back({p.seconds + p.hold, p.code, false});
    }
    // Time order; at one time a press comes before a release, so a press with
    // no hold still goes down before it comes up.
    std::stable_sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) {
        if (a.seconds != b.seconds) return a.seconds < b.seconds;
        return a.down && !b.down;
    });
}

void wsKeyScript::advance(double seconds, wsInputManager& input) {
    // A non-finite or non-positive step leaves the clock alone, but events already due still fire,
    // such as a press at 0 on the first call.
    if (std::isfinite(seconds) && seconds > 0.0) m_clock += seconds;
    for (; m_next < m_events.size() && m_events[m_next].seconds <= m_clock; ++m_next) {
        const Event& e = m_events[m_next];
        // Codes from wsKeyScriptCode are at most 259, the last index of m_holds.
        int& holds = m_holds[e.code];
        // Overlapping presses of one key hold it until the last lets go.
        if (e.down ? holds++ != 0 : --holds != 0) continue;
        // For example, presses of A from 1 to 3 s and from 2 to 4 s give one key-down at 1 s and
        // one key-up at 4 s.
        if (e.code == kUnfocus) {
            if (e.down)
                input.deactivate();
            else
                input.activate();
        } else if (e.code >= kMouseBase) {
            // e.code - kMouseBase is 0..2 for the mouse names.
            static const unsigned kDown[] = {wsMsgLButtonDown, wsMsgMButtonDown, wsMsgRButtonDown};
            static const unsigned kUp[] = {wsMsgLButtonUp, wsMsgMButtonUp, wsMsgRButtonUp};
            input.onMouseMessage((e.down ? kDown : kUp)[e.code - kMouseBase], 0);
        } else {
            // The virtual-key code travels as the message's parameter.
            input.onKeyMessage(e.down ? wsMsgKeyDown : wsMsgKeyUp, unsigned(e.code));
        }
    }
}

bool wsKeyScript::isHeld(int code) const { return code >= 0 && code < int(std::size(m_holds)) && m_holds[code] > 0; }

bool wsInstallKeyScriptFromEnvironment(std::string& error) {
    const char* path = std::getenv("PELMAR_KEY_SCRIPT");
    // An empty variable counts as unset.
    if (!path || !*path) return true;
    std::string text;
    if (!host::readTimedScriptFile(path, text)) {
        error = std::string("cannot read the key script \"") + path + "\"";
        return false;
    }
    std::vector<wsKeyPress> presses;
    if (!wsParseKeyScript(text, presses, error)) return false;
    g_installed = std::make_unique<wsKeyScript>(presses);
    return true;
}

void wsAdvanceKeyScript(double seconds, wsInputManager& input) {
    if (g_installed) g_installed->advance(seconds, input);
}

bool wsKeyScriptHolds(int code) { return g_installed && g_installed->isHeld(code); }

// For example, button 1 gives 257.
int wsKeyScriptMouseCode(int button) { return kMouseBase + button; }

/*
 * Parses timed pad scripts into steps and plays them back on slot 0 as a Backend whose clock moves
 * only when advancePadScript is called. installPadScriptFromEnvironment reads and parses the whole
 * file first, and only on success replaces the active backend with a new ScriptedBackend owned by
 * g_installed. Each getState call consumes the steps that are due and gives every distinct reading
 * a new packet number, so the caller sees the packet change exactly when the readings change.
 */
#include "platform/host/pad/padscript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/host/os/timedscript.h"

namespace hostpad {
namespace {

// A whole number in [lo, hi]; decimal, or hexadecimal with 0x.
bool readInteger(const std::string& word, long lo, long hi, long& out) {
    // With base 0, strtol also reads a leading 0 as octal, so "010" gives 8. Empty text, trailing
    // characters and overflow (errno set) all fail before the range check.
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 0);
    if (errno != 0 || end == word.c_str() || *end != '\0') return false;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// Compares every reading except the packet number, which is what getState uses to decide whether a
// new packet is due.
bool sameReadings(const PadState& a, const PadState& b) {
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger && a.rightTrigger == b.rightTrigger &&
           a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY && a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}

// Owns the installed script backend so that advancePadScript can reach it; the backend layer is
// only given the raw pointer.
std::unique_ptr<ScriptedBackend> g_installed;

}  // namespace

bool parsePadScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    steps.clear();
    // The plug state carries from line to line, so a reading line after a disconnect is stored as
    // unplugged too.
    bool connected = true;
    for (const host::TimedScriptLine& line : host::splitTimedScript(text)) {
        const std::vector<std::string>& words = line.words;
        const auto fail = [&](const char* what) {
            error = "pad script line " + std::to_string(line.number) + ": " + what;
            steps.clear();
            return false;
        };
        ScriptStep step;
        if (words.size() == 2 && (words[1] == "disconnect" || words[1] == "connect")) {
            if (!host::readScriptSeconds(words[0], step.seconds)) return fail("bad time");
            // Equal times are allowed, so several lines may fall due together; getState still
            // reads a button change on its own.
            if (!steps.empty() && step.seconds < steps.back().seconds) return fail("time goes backwards");
            connected = words[1] == "connect";
            step.connected = connected;
            steps.push_back(step);
            continue;
        }
        // Six words leave the right stick at 0; the loop below fills two or four stick values.
        if (words.size() != 6 && words.size() != 8) return fail("expected 6 or 8 values, or connect or disconnect");
        step.connected = connected;
        if (!host::readScriptSeconds(words[0], step.seconds)) return fail("bad time");
        if (!steps.empty() && step.seconds < steps.back().seconds) return fail("time goes backwards");
        long v = 0;
        if (!readInteger(words[1], 0, 0xFFFF, v)) return fail("bad buttons");
        step.state.buttons = static_cast<uint16_t>(v);
        if (!readInteger(words[2], 0, 255, v)) return fail("bad left trigger");
        step.state.leftTrigger = static_cast<uint8_t>(v);
        if (!readInteger(words[3], 0, 255, v)) return fail("bad right trigger");
        step.state.rightTrigger = static_cast<uint8_t>(v);
        int16_t* sticks[4] = {&step.state.thumbLX, &step.state.thumbLY, &step.state.thumbRX, &step.state.thumbRY};
        for (size_t i = 4; i < words.size(); ++i) {
            if (!readInteger(words[i], -32768, 32767, v)) return fail("bad stick value");
            *sticks[i - 4] = static_cast<int16_t>(v);
        }
        steps.push_back(step);
    }
    return true;
}

ScriptedBackend::ScriptedBackend(std::vector<ScriptStep> steps) : m_steps(std::move(steps)) {}

void ScriptedBackend::advance(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0) m_clock += seconds;
}

bool ScriptedBackend::getState(int slot, PadState& out) {
    if (slot != 0) return false;
    // The lines whose time has come, in order; a line that changes the buttons or
    // the plug is read before any later one, so a press shorter than a frame (a
    // long frame on a busy machine) is still seen on one reading.
    while (m_next < m_steps.size() && m_steps[m_next].seconds <= m_clock) {
        const ScriptStep& step = m_steps[m_next++];
        // Only a change of buttons or plug stops the loop, so lines that change just triggers or
        // sticks and fall due together collapse into the last of them.
        const bool changes = step.state.buttons != m_due.buttons || step.connected != m_dueConnected;
        m_due = step.state;
        m_dueConnected = step.connected;
        if (changes) break;
    }
    // An unplugged pad has no readings.
    if (!m_dueConnected) return false;
    PadState now = m_enabled ? m_due : PadState();
    // m_packet starts at 0, so the first reading always gets packet 1 even when it is neutral.
    if (m_packet == 0 || !sameReadings(now, m_last)) {
        // With the frame trace on, a change of buttons is told, so a trace shows
        // when each press came.
        static const bool trace = [] {
            const char* t = std::getenv("PELMAR_TRACE_FRAMES");
            return t && *t && std::strcmp(t, "0") != 0;
        }();
        if (trace && now.buttons != m_last.buttons)
            std::fprintf(stderr, "pelmar: pad buttons %u at %.3f\n", unsigned(now.buttons), m_clock);
        // On wrap-around the packet skips 0, keeping it nonzero while connected.
        if (++m_packet == 0) ++m_packet;
        m_last = now;
    }
    out = m_last;
    out.packet = m_packet;
    return true;
}

// Vibration is accepted for slot 0 and otherwise ignored.
bool ScriptedBackend::setVibration(int slot, uint16_t, uint16_t) { return slot == 0; }

bool ScriptedBackend::getBattery(int slot, BatteryInfo& out) {
    if (slot != 0) return false;
    out.type = kBatteryWired;
    out.level = 3;
    return true;
}

bool installPadScriptFromEnvironment(std::string& error) {
    const char* path = std::getenv("PELMAR_PAD_SCRIPT");
    if (!path || !*path) return true;
    std::string text;
    if (!host::readTimedScriptFile(path, text)) {
        error = std::string("cannot read the pad script \"") + path + "\"";
        return false;
    }
    std::vector<ScriptStep> steps;
    if (!parsePadScript(text, steps, error)) return false;
    // The old scripted backend stops being the active one before g_installed destroys it, so the
    // backend layer never holds a pointer to a freed object.
    setBackend(nullptr);
    g_installed = std::make_unique<ScriptedBackend>(std::move(steps));
    setBackend(g_installed.get());
    return true;
}

void advancePadScript(double seconds) {
    if (g_installed) g_installed->advance(seconds);
}

}  // namespace hostpad

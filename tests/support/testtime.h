// Limits for tests that wait on a running game. The measure is the game's own
// time: a wait is for a text within a number of game frames, counted from the
// frame trace the game prints with PELMAR_TRACE_FRAMES=1 ("pelmar: frame N",
// one line per frame the main loop ends). The wall clock only catches a game
// that stopped making frames, so a busy machine makes a run slower, never
// different.
#pragma once
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

// Wall seconds without a new frame after which a run counts as stopped, the
// same for every wait: generous, since a level load under the sanitizers on a
// busy machine makes no frames for a long while.
constexpr int kGameStallSeconds = 600;

// Wall seconds for a wait on something other than the game's frames (a reply on
// a socket); kept for the callers that name their own bound.
inline int scaledTestSeconds(int seconds) { return seconds; }

// Game seconds one frame stands for under a PELMAR_FIXED_STEP value
// ("<seconds>[,<steps>]"): the step's time times its count. Without a valid
// value a frame counts as one step of 1/60 s, the display's pace.
inline double gameSecondsPerFrame(const char* fixedStep) {
    constexpr double kDisplayFrame = 1.0 / 60.0;
    if (!fixedStep || !*fixedStep) return kDisplayFrame;
    char* end = nullptr;
    const double seconds = std::strtod(fixedStep, &end);
    if (end == fixedStep || !(seconds > 0.0) || seconds > 1.0) return kDisplayFrame;
    long steps = 1;
    if (*end == ',') steps = std::strtol(end + 1, nullptr, 10);
    if (steps < 1 || steps > 3) steps = 1;
    return seconds * double(steps);
}

// The same for a run's environment entries: the first PELMAR_FIXED_STEP among them.
inline double gameSecondsPerFrame(const std::vector<std::string>& env) {
    static const std::string name = "PELMAR_FIXED_STEP=";
    for (const std::string& e : env)
        if (e.rfind(name, 0) == 0) return gameSecondsPerFrame(e.c_str() + name.size());
    return gameSecondsPerFrame(static_cast<const char*>(nullptr));
}

// The frame trace of a run's output, read as the output grows: how many frames
// the game has made, and whether it has stopped making them.
class frameTrace {
public:
    using clock = std::chrono::steady_clock;

    explicit frameTrace(double secondsPerFrame = gameSecondsPerFrame(static_cast<const char*>(nullptr)))
        : m_secondsPerFrame(secondsPerFrame) {}

    // Counts the frame lines among the whole lines added to `output` since the
    // last call; a new frame restarts the stall clock.
    void scan(const std::string& output) {
        static const std::string mark = "pelmar: frame ";
        const size_t lastLine = output.rfind('\n');
        if (lastLine == std::string::npos || lastLine + 1 <= m_scanned) return;
        const long before = m_frames;
        for (size_t at = output.find(mark, m_scanned); at != std::string::npos && at < lastLine;
             at = output.find(mark, at + mark.size()))
            if (at == 0 || output[at - 1] == '\n') ++m_frames;
        m_scanned = lastLine + 1;
        if (m_frames != before) m_lastFrame = clock::now();
    }

    long frames() const { return m_frames; }

    // The frames `seconds` of game time take at the run's step (at least one).
    long framesFor(double seconds) const {
        const long frames = long(seconds / m_secondsPerFrame + 0.999);
        return frames < 1 ? 1 : frames;
    }

    // Starts the stall clock of a new wait.
    void startWait() { m_lastFrame = clock::now(); }

    // No new frame for kGameStallSeconds since the wait started or the last frame.
    bool stalled() const { return clock::now() - m_lastFrame >= std::chrono::seconds(kGameStallSeconds); }

    // The text a test reports when the game stopped making frames.
    std::string stallReport(const std::string& waitingFor) const {
        return "the game stopped making frames: none for " + std::to_string(kGameStallSeconds) +
               " s after frame line " + std::to_string(m_frames) + ", waiting for " + waitingFor;
    }

private:
    double m_secondsPerFrame;
    size_t m_scanned = 0;
    long m_frames = 0;
    clock::time_point m_lastFrame = clock::now();
};

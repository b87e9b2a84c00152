#pragma once
// Runs the real game binary headless in a work folder with the sample packs,
// reading what it writes on stderr, for the end-to-end tests.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/profileedit.h"
#include "support/testtime.h"
#include "tools/savewriter.h"

extern char** environ;

namespace e2e {

inline std::string binaryDir() {
    const char* dir = std::getenv("PELMAR_BINARY_DIR");
    return dir ? dir : ".";
}

// A pad script of tests/e2e: answer_create.pad answers "yes" to the first-start
// prompt, continue_without_saves.pad "no" then "yes" to playing without saves,
// create_then_continue.pad "yes", "no", "yes".
inline std::string padScript(const char* name) {
    const char* dir = std::getenv("PELMAR_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/e2e/" + name;
}

inline std::string savePath(const std::string& work) { return work + "/data/Pelmar/Pelmar/save.bin"; }

inline std::string displaySettingsPath(const std::string& work) { return work + "/data/Pelmar/Pelmar/graphics.dat"; }

// The runs draw through a software GL driver, whose cost grows with the window:
// a run that reads no picture back draws at 320 x 180. The file is the game's
// display settings: nine little-endian words (width, height, flags "display" and
// "half speed", anisotropy 8, post-effect quality 0, shadow scale 1.0, then twelve
// per-view bytes of 2), the defaults apart from the size.
inline void writeSmallWindowSettings(const std::string& work) {
    const uint32_t words[6] = {320, 180, 2u | 4u, 8, 0, 0x3f800000u};
    uint8_t bytes[36];
    for (int w = 0; w < 6; ++w)
        for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    for (int i = 24; i < 36; ++i) bytes[i] = 2;
    std::filesystem::create_directories(std::filesystem::path(displaySettingsPath(work)).parent_path());
    std::ofstream(displaySettingsPath(work), std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class gameRun;
// The bytes of a profile the game made on a first start, answering its prompt
// (made once per process).
inline const std::vector<uint8_t>& firstStartProfile();

// Runs the game in a work folder with the sample packs until a text appears on stderr.
// Unless withProfile is false, a run without a save file starts from the profile a
// first start makes, so that it never waits at the first-start prompt.
class gameRun {
public:
    // args are the command-line arguments after the program name.
    gameRun(const std::string& work, const std::vector<std::string>& extraEnv, bool withProfile = true,
            const std::vector<std::string>& args = {}) {
        const std::vector<uint8_t>* profile = nullptr;
        if (withProfile && !std::filesystem::exists(savePath(work)) && !(profile = &firstStartProfile())->empty()) {
            std::filesystem::create_directories(std::filesystem::path(savePath(work)).parent_path());
            std::ofstream(savePath(work), std::ios::binary)
                .write(reinterpret_cast<const char*>(profile->data()), static_cast<std::streamsize>(profile->size()));
        }
        // A run that starts from a made profile and captures no picture, into a
        // folder without display settings of its own, draws in a small window.
        const bool captures = std::any_of(extraEnv.begin(), extraEnv.end(),
                                          [](const std::string& e) { return e.rfind("PELMAR_CAPTURE=", 0) == 0; });
        if (withProfile && !captures && !std::filesystem::exists(displaySettingsPath(work)))
            writeSmallWindowSettings(work);
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("PELMAR_", 0) == 0 || entry.rfind("SDL_", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // A run with the fixed step fills only every eighth frame in full (the
        // others are drawn with the raster limited to one pixel) and, if it
        // takes pictures, every frame shortly before each of them, unless the
        // case says otherwise.
        const bool setsDrawing = std::any_of(extraEnv.begin(), extraEnv.end(), [](const std::string& e) {
            return e.rfind("PELMAR_DRAW_EVERY=", 0) == 0;
        });
        if (!setsDrawing) env.push_back("PELMAR_DRAW_EVERY=8");
        env.push_back("PELMAR_TRACE_FRAMES=1");
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("XDG_RUNTIME_DIR=" + work + "/runtime");
        env.push_back("XDG_DATA_HOME=" + work + "/data");
        // The GL driver keeps allocations past exit.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        const std::string path = binaryDir() + "/pelmar";
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (chdir((work + "/run").c_str()) != 0) _exit(120);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(121);
        }
        close(fds[1]);
        m_fd = fds[0];
        m_trace = frameTrace(gameSecondsPerFrame(extraEnv));
    }
    ~gameRun() {
        // A sample level whose scene holds an entity the trigger factories refuse
        // fails the test that ran it.
        for (size_t at = output.find("trigger entity "); at != std::string::npos;
             at = output.find("trigger entity ", at + 1)) {
            const size_t end = output.find('\n', at);
            const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.find(" refused: ") != std::string::npos) ADD_FAILURE() << "the sample level logs: " << line;
        }
        // The render side's post-effect and scan-line sets are read at every
        // start, once the packs are mounted: a run that misses them fails.
        for (const char* set : {"\"graphics/misc/postfx/", "\"graphics/misc/scanlines/"})
            for (size_t at = output.find(set); at != std::string::npos; at = output.find(set, at + 1)) {
                const size_t end = output.find('\n', at);
                const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
                if (line.find(" not loaded: ") != std::string::npos) ADD_FAILURE() << "the game logs: " << line;
            }
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 300 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) usleep(100000);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        if (m_fd >= 0) close(m_fd);
    }

    // Reads the output until `text` appears in it: true when it does within
    // `seconds` of game time, counted in frames of the frame trace at the run's
    // fixed step (a run without one counts 60 frames a second). False when the
    // frames run out, the game ends without it, or the game stops making frames
    // (which also fails the test, as a stopped game and not a missing text).
    bool waitFor(const std::string& text, int seconds = 120) {
        const long until = m_trace.frames() + m_trace.framesFor(seconds);
        m_trace.startWait();
        for (;;) {
            if (output.find(text) != std::string::npos) return true;
            if (m_trace.frames() >= until || m_outputClosed) return false;
            if (m_trace.stalled()) {
                ADD_FAILURE() << m_trace.stallReport("\"" + text + "\"");
                return false;
            }
            readSome();
        }
    }

    // Asks the game to close (SIGTERM becomes the window's close request), reads the
    // rest of its output and waits for it to end: its exit status, -1000 - the signal
    // when a signal ended it, or -2000 when it did not end in time.
    int closeAndWait(int seconds = 120) {
        if (m_pid <= 0) return -2000;
        kill(m_pid, SIGTERM);
        return waitForExit(seconds);
    }

    // Reads the output until the game ends by itself: its exit status, -1000 - the
    // signal when a signal ended it, or -2000 when it made `seconds` of game time in
    // frames without ending, or stopped making frames and did not end (it is then
    // left running for the destructor). A game that has ended its frames and is
    // shutting down makes none: only the stall bound limits that part.
    int waitForExit(int seconds = 120) {
        if (m_pid <= 0) return -2000;
        const long until = m_trace.frames() + m_trace.framesFor(seconds);
        m_trace.startWait();
        for (;;) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                while (readSome()) {
                }
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return -1000 - WTERMSIG(status);
            }
            if (m_trace.frames() >= until) return -2000;
            if (m_trace.stalled()) {
                ADD_FAILURE() << m_trace.stallReport("the game to end");
                return -2000;
            }
            if (m_outputClosed)
                usleep(20000);
            else
                readSome();
        }
    }

    // Frame lines the game has printed so far.
    long frames() const { return m_trace.frames(); }

    // Whether the game has closed its output (it ended or is ending).
    bool outputClosed() const { return m_outputClosed; }

    std::string output;

private:
    // Reads what the game wrote within 100 ms: true when something came.
    bool readSome() {
        if (m_fd < 0) m_outputClosed = true;
        if (m_outputClosed) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            m_outputClosed = true;
            return false;
        }
        output.append(buffer, static_cast<size_t>(n));
        m_trace.scan(output);
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_outputClosed = false;
    frameTrace m_trace;
};

// The first-start profile is kept in the build tree for the binary and packs it
// was made with, so that the end-to-end tests make it once between builds.
inline std::string firstStartCachePath() {
    namespace fs = std::filesystem;
    std::string key;
    for (const std::string& path : {binaryDir() + "/pelmar", binaryDir() + "/run/vfs.zip", binaryDir() + "/run/vfs.dat",
                                    binaryDir() + "/run/vfs.bin"}) {
        std::error_code ec;
        const auto time = fs::last_write_time(path, ec).time_since_epoch().count();
        const auto size = fs::file_size(path, ec);
        key += "-" + std::to_string(time) + "-" + std::to_string(ec ? 0 : size);
    }
    return binaryDir() + "/e2e-first-start" + key + ".bin";
}

// The profile with every lesson marked seen, so that no lesson interrupts a run.
// Empty when the file's sizes cannot be found.
inline std::vector<uint8_t> withAllTutorialsSeen(const std::vector<uint8_t>& file) {
    std::map<std::string, uint32_t> seen;
    for (int i = 0; i < 19; ++i) seen["progression.tutorialSeen[" + std::to_string(i) + "]"] = 1;
    return withProfileValues(file, seen);
}

inline const std::vector<uint8_t>& firstStartProfile() {
    static const std::vector<uint8_t> bytes = [] {
        namespace fs = std::filesystem;
        const std::string cache = firstStartCachePath();
        std::vector<uint8_t> out;
        {
            std::ifstream in(cache, std::ios::binary);
            if (in) out.assign(std::istreambuf_iterator<char>(in), {});
            if (!out.empty()) return out;
        }
        char dir[] = "/tmp/pelmar-first-start-XXXXXX";
        if (!mkdtemp(dir)) return out;
        const std::string work = dir;
        fs::create_directories(work + "/run");
        fs::create_directories(work + "/runtime");
        fs::permissions(work + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
            fs::copy_file(binaryDir() + "/run/" + name, work + "/run/" + name);
        {
            gameRun game(work,
                         {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_PAD_SCRIPT=" + padScript("answer_create.pad"),
                          "PELMAR_EVENT=no_such_event"},
                         false);
            if (game.waitFor("no event named")) {
                std::ifstream in(savePath(work), std::ios::binary);
                out.assign(std::istreambuf_iterator<char>(in), {});
                const std::vector<uint8_t> seen = withAllTutorialsSeen(out);
                if (seen.empty())
                    std::fprintf(stderr, "the first-start profile could not be read back; lessons stay unseen\n");
                else
                    out = seen;
            } else {
                std::fprintf(stderr, "the first start made no profile:\n%s\n", game.output.c_str());
            }
            game.closeAndWait();
        }
        std::error_code ec;
        fs::remove_all(work, ec);
        if (!out.empty()) {
            // Written aside and renamed, so that a parallel test reads it whole.
            const std::string temporary = cache + "." + std::to_string(getpid());
            std::ofstream(temporary, std::ios::binary)
                .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
            fs::rename(temporary, cache, ec);
        }
        return out;
    }();
    return bytes;
}

} // namespace e2e

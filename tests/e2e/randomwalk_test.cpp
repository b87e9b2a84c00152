// A seeded random walk of the front end: the real binary from a fresh profile,
// on the fixed frame time, fed random pad buttons and keys (held from one frame
// to a second) through every screen it reaches. It fails on a crash, a
// sanitizer report, a screen outside the races that the walk stays in for 60
// game seconds, and a menu screen that presses of Back do not leave.
//
// PELMAR_RANDOM_WALK_SEEDS=<seed>,... picks the seeds (a few by default) and
// PELMAR_RANDOM_WALK_SECONDS=<game seconds> the length of each walk (short by
// default; a long run takes minutes). A failure names its seed, the walk's last
// states and the scripts, so that the walk can be played again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

constexpr double kStep = 0.016667;
// A screen outside the races that the walk stays in this long is a trap.
constexpr double kStuckSeconds = 60.0;
// Every so many seconds the walk goes quiet and presses Back a few times: a
// sub-page first goes back to its page list, and the vehicle select's moves to
// and from the paint shop (about five seconds each) take no input.
constexpr double kProbeEvery = 30.0;
constexpr double kProbeQuietBefore = 1.2;
constexpr double kProbeBacks[] = {0.0, 1.5, 6.0, 11.5};
constexpr double kProbeWindow = 13.0;

// States of the race family (the races, the duels, the hub), where the walk
// may drive for as long as it likes, and the screens that wait for a choice
// or end on their own.
const std::set<int> kFreeStates = {0, 1, 4, 15, 16, 18, 27, 28, 29, 30, 31, 32, 33, 35, 37, 38, 39, 50};
// Menu screens that Back leaves. The driver select has no way back to the title: it
// is left by choosing a driver.
const std::set<int> kBackLeaves = {7, 10, 11, 12, 20, 21, 22, 24, 25, 26};

struct Press {
    double at;
    std::string key;
    double hold;
};

struct PadLine {
    double at;
    unsigned buttons;
    int leftTrigger, rightTrigger, lx, ly;
};

struct Walk {
    std::vector<Press> keys;
    std::vector<PadLine> pad;
    std::vector<double> probes;
    bool withPad = false;
};

// Holds from one frame to a second, most of them short.
double randomHold(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double x = u(rng);
    return std::max(kStep * 0.5, x * x * 1.0);
}

Walk makeWalk(uint32_t seed, double seconds) {
    std::mt19937 rng(seed);
    Walk walk;
    walk.withPad = (seed % 2) == 1;
    for (double p = kProbeEvery; p + kProbeWindow < seconds; p += kProbeEvery) walk.probes.push_back(p);
    auto quiet = [&](double from, double to) {
        for (double p : walk.probes)
            if (to > p - kProbeQuietBefore && from < p + kProbeWindow) return false;
        return true;
    };
    struct Weighted {
        const char* key;
        int weight;
    };
    // Menu keys often; the driving keys of the default table now and then.
    const Weighted keys[] = {
        {"Return", 8}, {"Escape", 5}, {"Up", 5},     {"Down", 5}, {"Left", 3}, {"Right", 3},      {"G", 2},
        {"H", 1},      {"Backspace", 1}, {"Tab", 1}, {"W", 1},    {"A", 1},    {"S", 1},          {"D", 1},
        {"X", 1},      {"T", 1},      {"R", 1},      {"Q", 1},    {"Space", 1}, {"MouseLeft", 3}, {"MouseRight", 1},
        {"LShift", 1},
    };
    int total = 0;
    for (const Weighted& w : keys) total += w.weight;
    std::uniform_int_distribution<int> pickKey(0, total - 1);
    std::uniform_real_distribution<double> gap(0.0, 0.5);
    for (double t = 0.5; t < seconds;) {
        const double hold = randomHold(rng);
        if (quiet(t, t + hold)) {
            int k = pickKey(rng);
            const Weighted* chosen = keys;
            for (const Weighted& w : keys) {
                if (k < w.weight) {
                    chosen = &w;
                    break;
                }
                k -= w.weight;
            }
            walk.keys.push_back({t, chosen->key, hold});
        }
        t += hold * 0.5 + gap(rng);
    }
    if (walk.withPad) {
        struct PadChoice {
            unsigned buttons;
            int lt, rt, lx, ly;
            int weight;
        };
        const PadChoice choices[] = {
            {0x1000, 0, 0, 0, 0, 8},  // A
            {0x2000, 0, 0, 0, 0, 5},  // B
            {0x0001, 0, 0, 0, 0, 4},  // up
            {0x0002, 0, 0, 0, 0, 4},  // down
            {0x0004, 0, 0, 0, 0, 2},  // left
            {0x0008, 0, 0, 0, 0, 2},  // right
            {0x4000, 0, 0, 0, 0, 2},  // X
            {0x8000, 0, 0, 0, 0, 1},  // Y
            {0x0010, 0, 0, 0, 0, 1},  // Start
            {0x0020, 0, 0, 0, 0, 1},  // Back
            {0x0100, 0, 0, 0, 0, 1},  // left shoulder
            {0, 0, 255, 0, 0, 3},     // throttle
            {0, 255, 0, 0, 0, 1},     // brake
            {0, 0, 0, -32768, 0, 1},  // stick left
            {0, 0, 0, 32767, 0, 1},   // stick right
            {0, 0, 0, 0, 32767, 1},   // stick up
        };
        int padTotal = 0;
        for (const PadChoice& c : choices) padTotal += c.weight;
        std::uniform_int_distribution<int> pick(0, padTotal - 1);
        for (double t = 0.7; t < seconds;) {
            const double hold = randomHold(rng);
            if (quiet(t, t + hold + kStep)) {
                int k = pick(rng);
                const PadChoice* chosen = choices;
                for (const PadChoice& c : choices) {
                    if (k < c.weight) {
                        chosen = &c;
                        break;
                    }
                    k -= c.weight;
                }
                // The pad is read once a frame: a reading lasts at least one.
                const double held = std::max(hold, kStep * 1.5);
                walk.pad.push_back({t, chosen->buttons, chosen->lt, chosen->rt, chosen->lx, chosen->ly});
                walk.pad.push_back({t + held, 0, 0, 0, 0, 0});
                t += held + kStep;
            }
            t += gap(rng);
        }
    }
    // The probes: Back a few times on a quiet walk.
    for (double p : walk.probes)
        for (double back : kProbeBacks) walk.keys.push_back({p + back, "Escape", 0.1});
    std::stable_sort(walk.keys.begin(), walk.keys.end(), [](const Press& a, const Press& b) { return a.at < b.at; });
    return walk;
}

std::string keyScript(const Walk& walk) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(4);
    for (const Press& p : walk.keys) out << p.at << ' ' << p.key << ' ' << p.hold << '\n';
    return out.str();
}

std::string padScript(const Walk& walk) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(4);
    for (const PadLine& l : walk.pad)
        out << l.at << " 0x" << std::hex << l.buttons << std::dec << ' ' << l.leftTrigger << ' ' << l.rightTrigger << ' '
            << l.lx << ' ' << l.ly << '\n';
    return out.str();
}

struct StateChange {
    double at;
    int id;
    std::string line;
};

// The state changes of a run with the game time of each, from the frame trace.
std::vector<StateChange> stateChanges(const std::string& output, double& lastTime) {
    std::vector<StateChange> changes;
    std::istringstream lines(output);
    std::string line;
    double now = 0.0;
    while (std::getline(lines, line)) {
        if (line.rfind("pelmar: frame ", 0) == 0) {
            now = std::strtod(line.c_str() + 14, nullptr) * kStep;
            continue;
        }
        if (line.rfind("pelmar: state ", 0) != 0) continue;
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        changes.push_back({now, std::atoi(line.c_str() + arrow + 4), line});
    }
    lastTime = now;
    return changes;
}

std::string lastStates(const std::vector<StateChange>& changes) {
    std::string text;
    const size_t from = changes.size() > 12 ? changes.size() - 12 : 0;
    for (size_t i = from; i < changes.size(); ++i) {
        char at[32];
        std::snprintf(at, sizeof at, "%8.2f s  ", changes[i].at);
        text += at + changes[i].line + "\n";
    }
    return text;
}

std::vector<uint32_t> seedsToWalk() {
    std::vector<uint32_t> seeds;
    const char* text = std::getenv("PELMAR_RANDOM_WALK_SEEDS");
    std::string list = text && *text ? text : "1,2";
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream in(list);
    for (unsigned long s; in >> s;) seeds.push_back(uint32_t(s));
    return seeds;
}

double walkSeconds() {
    const char* text = std::getenv("PELMAR_RANDOM_WALK_SECONDS");
    const double s = text ? std::strtod(text, nullptr) : 0.0;
    return s > 0.0 ? s : 40.0;
}

class randomWalk : public e2e::runFolderTest {
protected:
    randomWalk() : runFolderTest("randomwalk") {}
};

TEST_F(randomWalk, FrontEndHasNoTrapsAndNoFaults) {
    const double seconds = walkSeconds();
    // Every seed walks; the first that fails keeps its scripts.
    bool failedBefore = false;
    for (uint32_t seed : seedsToWalk()) {
        SCOPED_TRACE("random walk seed " + std::to_string(seed));
        const std::string folder = work + "/seed" + std::to_string(seed);
        std::filesystem::create_directories(folder + "/runtime");
        std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        std::filesystem::create_directory_symlink(work + "/run", folder + "/run");
        e2e::writeSmallWindowSettings(folder);
        const Walk walk = makeWalk(seed, seconds);
        std::ofstream(folder + "/walk-all.keys") << keyScript(walk);
        if (walk.withPad) std::ofstream(folder + "/walk-all.pad") << padScript(walk);
        // A quit to the desktop (the hub pause's Quit) ends a run early and well:
        // the walk then starts the game again on the same profile and goes on
        // with the rest of its presses.
        std::vector<StateChange> changes;
        double lastTime = 0.0;
        std::string replay;
        for (int run = 0; run < 10 && lastTime < seconds - 1.0; ++run) {
            const double offset = lastTime;
            Walk rest = walk;
            rest.keys.clear();
            rest.pad.clear();
            for (const Press& p : walk.keys)
                if (p.at >= offset) rest.keys.push_back({p.at - offset, p.key, p.hold});
            for (const PadLine& l : walk.pad)
                if (l.at >= offset) rest.pad.push_back({l.at - offset, l.buttons, l.leftTrigger, l.rightTrigger, l.lx, l.ly});
            std::ofstream(folder + "/walk.keys") << keyScript(rest);
            std::vector<std::string> env = {"PELMAR_FIXED_STEP=0.016667", "PELMAR_KEY_SCRIPT=" + folder + "/walk.keys"};
            if (walk.withPad) {
                std::ofstream(folder + "/walk.pad") << padScript(rest);
                env.push_back("PELMAR_PAD_SCRIPT=" + folder + "/walk.pad");
            }
            gameRun game(folder, env, false);
            const double left = seconds - offset;
            const long lastFrame = long(left / kStep);
            const bool reached = game.waitFor("pelmar: frame " + std::to_string(lastFrame) + "\n", int(left * 12.0) + 120);
            const int status = reached ? game.closeAndWait() : game.waitForExit(5);
            double runTime = 0.0;
            for (StateChange c : stateChanges(game.output, runTime)) {
                c.at += offset;
                changes.push_back(c);
            }
            lastTime = offset + runTime + kStep;
            replay = "replay: PELMAR_RANDOM_WALK_SEEDS=" + std::to_string(seed) +
                     " PELMAR_RANDOM_WALK_SECONDS=" + std::to_string(int(seconds)) + " (run " + std::to_string(run + 1) +
                     " from " + std::to_string(int(offset)) + " s)\nlast states:\n" + lastStates(changes);
            for (const char* report : {"AddressSanitizer", "runtime error:", "UndefinedBehaviorSanitizer", "LeakSanitizer"})
                EXPECT_EQ(game.output.find(report), std::string::npos)
                    << "sanitizer report\n" << replay << game.output.substr(game.output.find(report));
            EXPECT_TRUE(status == 0 || status == -2000) << "the game ended with " << status << "\n" << replay;
            if (!reached && status == -2000) ADD_FAILURE() << "the walk did not reach its end in time\n" << replay;
            if (reached || status != 0 || runTime <= 0.0) break;
        }

        std::set<int> visited;
        for (const StateChange& c : changes) visited.insert(c.id);
        std::string list;
        for (int id : visited) list += " " + std::to_string(id);
        std::fprintf(stderr, "random walk seed %u: %.0f game seconds, %zu state changes, states%s\n", seed, lastTime,
                     changes.size(), list.c_str());

        // Stays: each state from its change to the next (or the end).
        for (size_t i = 0; i < changes.size(); ++i) {
            const double until = i + 1 < changes.size() ? changes[i + 1].at : lastTime;
            if (kFreeStates.count(changes[i].id)) continue;
            EXPECT_LT(until - changes[i].at, kStuckSeconds)
                << "stuck in state " << changes[i].id << " from " << changes[i].at << " s\n" << replay;
        }
        // Probes: a menu screen that Back should leave is left within the window.
        for (double p : walk.probes) {
            if (p > lastTime) break;
            int state = -1;
            for (const StateChange& c : changes)
                if (c.at <= p) state = c.id;
            if (!kBackLeaves.count(state)) continue;
            bool left = false;
            for (const StateChange& c : changes)
                if (c.at > p && c.at <= p + kProbeWindow) left = true;
            EXPECT_TRUE(left) << "Back pressed from " << p << " s did not leave state " << state << "\n" << replay;
        }
        if (::testing::Test::HasFailure() && !failedBefore) {
            failedBefore = true;
            std::fprintf(stderr, "random walk seed %u failed; scripts kept in %s\n", seed, folder.c_str());
            // Keep the scripts beside the test's output for a replay.
            std::filesystem::copy_file(folder + "/walk-all.keys", "randomwalk-" + std::to_string(seed) + ".keys",
                                       std::filesystem::copy_options::overwrite_existing);
            if (walk.withPad)
                std::filesystem::copy_file(folder + "/walk-all.pad", "randomwalk-" + std::to_string(seed) + ".pad",
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
}

}  // namespace

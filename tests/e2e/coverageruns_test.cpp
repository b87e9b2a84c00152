// The runs behind `make coverage`: every sample event named in
// PELMAR_COVERAGE_EVENTS (comma-separated) is started headless with the fixed
// step and coverage_drive.pad, PELMAR_COVERAGE_JOBS (3) at a time, and run to
// its results or for at most PELMAR_COVERAGE_SECONDS (60) of wall time. Without
// the list the case is skipped, so the ordinary suite never pays for it.
//
// Each game writes its counts to PELMAR_COVERAGE_PROFILES/<event>-<pid>.profraw
// (an instrumented game reads LLVM_PROFILE_FILE when it starts); this program's
// own counts go wherever its LLVM_PROFILE_FILE says, so they never mix with the
// game's. A run that crashes, cannot start its event, logs a refused entity or
// writes no counts is reported and fails the case; the others still run and count.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<std::string> coverageEvents() {
    std::vector<std::string> out;
    const char* list = std::getenv("PELMAR_COVERAGE_EVENTS");
    if (!list) return out;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) out.push_back(name);
    return out;
}

int environmentNumber(const char* name, int fallback, int lowest, int highest) {
    const char* text = std::getenv(name);
    const int value = text && *text ? std::atoi(text) : fallback;
    return std::clamp(value, lowest, highest);
}

// The count files a run of `event` left in `folder`.
int countFiles(const std::string& folder, const std::string& event) {
    namespace fs = std::filesystem;
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(event + "-", 0) == 0 && entry.path().extension() == ".profraw") ++n;
    }
    return n;
}

class coverageRuns : public e2e::runFolderTest {
protected:
    coverageRuns() : runFolderTest("coverage") {}
};

struct eventRun {
    std::string event;
    std::string folder;
    std::unique_ptr<e2e::gameRun> game;
    clock_type::time_point started;
};

TEST_F(coverageRuns, EverySampleEventRunsToItsEnd) {
    const std::vector<std::string> events = coverageEvents();
    if (events.empty()) GTEST_SKIP() << "PELMAR_COVERAGE_EVENTS names no event";
    const int limit = environmentNumber("PELMAR_COVERAGE_SECONDS", 60, 10, 3600);
    const size_t atOnce = size_t(environmentNumber("PELMAR_COVERAGE_JOBS", 3, 1, 64));
    const char* profilesText = std::getenv("PELMAR_COVERAGE_PROFILES");
    const std::string profiles = profilesText && *profilesText ? profilesText : work + "/profiles";
    namespace fs = std::filesystem;
    fs::create_directories(profiles);
    // The first-start profile is made (or read from the build tree) before any
    // event's count file is named, so its run counts for no event.
    ASSERT_FALSE(e2e::firstStartProfile().empty()) << "no first-start profile";

    std::vector<eventRun> running;
    size_t next = 0;
    std::vector<std::string> failed, unfinished;
    const auto finish = [&](eventRun& r, const char* how, bool failure) {
        const int status = r.game->closeAndWait(30);
        const long seconds =
            long(std::chrono::duration_cast<std::chrono::seconds>(clock_type::now() - r.started).count());
        std::string line = how;
        if (status != 0) line += ", exit " + std::to_string(status);
        if (r.game->output.find(" refused: ") != std::string::npos) {
            line += ", the level logs a refused entity";
            failure = true;
        }
        // The destructor kills a game that did not close; a killed game writes no counts.
        r.game.reset();
        if (countFiles(profiles, r.event) == 0) {
            line += ", no counts written";
            failure = true;
        }
        std::printf("coverage run %s: %s after %ld s\n", r.event.c_str(), line.c_str(), seconds);
        std::fflush(stdout);
        if (failure) failed.push_back(r.event);
        std::error_code ec;
        fs::remove_all(r.folder, ec);
    };

    while (next < events.size() || !running.empty()) {
        while (running.size() < atOnce && next < events.size()) {
            eventRun r;
            r.event = events[next++];
            r.folder = work + "/" + r.event;
            fs::create_directories(r.folder + "/runtime");
            fs::permissions(r.folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
            fs::copy(work + "/run", r.folder + "/run", fs::copy_options::recursive);
            // The game is started with this program's environment: its count file is named here.
            setenv("LLVM_PROFILE_FILE", (profiles + "/" + r.event + "-%p.profraw").c_str(), 1);
            r.game = std::make_unique<e2e::gameRun>(
                r.folder, std::vector<std::string>{"PELMAR_FIXED_STEP=0.033333,2",
                                                   "PELMAR_PAD_SCRIPT=" + e2e::padScript("coverage_drive.pad"),
                                                   "PELMAR_EVENT=" + r.event});
            r.started = clock_type::now();
            running.push_back(std::move(r));
        }
        for (size_t i = 0; i < running.size();) {
            eventRun& r = running[i];
            const bool done = r.game->waitFor("pelmar: results settled", 1);
            const bool ended = !done && r.game->outputClosed();
            const bool missing = r.game->output.find("no event named") != std::string::npos;
            const bool late = clock_type::now() - r.started >= std::chrono::seconds(limit);
            if (!done && !ended && !missing && !late) {
                ++i;
                continue;
            }
            if (done)
                finish(r, "ended", false);
            else if (missing)
                finish(r, "no such event", true);
            else if (ended)
                finish(r, "the game ended before its results", true);
            else {
                unfinished.push_back(r.event);
                finish(r, "stopped at the time limit", false);
            }
            running.erase(running.begin() + long(i));
        }
    }
    // Events still running at the limit count for coverage all the same; they are named.
    std::string names;
    for (const std::string& n : unfinished) names += " " + n;
    std::printf("coverage: %zu runs, %zu stopped at the time limit:%s\n", events.size(), unfinished.size(),
                names.c_str());
    names.clear();
    for (const std::string& n : failed) names += " " + n;
    EXPECT_TRUE(failed.empty()) << failed.size() << " runs failed:" << names;
}

}  // namespace

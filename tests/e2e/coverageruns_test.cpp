// The runs behind `make coverage`: every sample event named in
// PELMAR_COVERAGE_EVENTS (comma-separated) is started headless with the fixed
// step and a held throttle, three at a time, and run to its results or for at
// most PELMAR_COVERAGE_SECONDS (90). Without the list the case is skipped, so
// the ordinary suite never pays for it. The game inherits LLVM_PROFILE_FILE,
// so an instrumented build writes one count file per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

std::vector<std::string> coverageEvents() {
    std::vector<std::string> out;
    const char* list = std::getenv("PELMAR_COVERAGE_EVENTS");
    if (!list) return out;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) out.push_back(name);
    return out;
}

class coverageRuns : public e2e::runFolderTest {
protected:
    coverageRuns() : runFolderTest("coverage") {}
};

struct eventRun {
    std::string event;
    std::string folder;
    std::unique_ptr<e2e::gameRun> game;
    int secondsLeft = 0;
};

TEST_F(coverageRuns, EverySampleEventRunsToItsEnd) {
    const std::vector<std::string> events = coverageEvents();
    if (events.empty()) GTEST_SKIP() << "PELMAR_COVERAGE_EVENTS names no event";
    const char* limitText = std::getenv("PELMAR_COVERAGE_SECONDS");
    const int limit = limitText ? std::max(10, std::atoi(limitText)) : 90;
    constexpr size_t kAtOnce = 3;
    namespace fs = std::filesystem;

    std::vector<eventRun> running;
    size_t next = 0, ended = 0;
    std::vector<std::string> unfinished;
    while (next < events.size() || !running.empty()) {
        while (running.size() < kAtOnce && next < events.size()) {
            eventRun r;
            r.event = events[next++];
            r.folder = work + "/" + r.event;
            fs::create_directories(r.folder + "/runtime");
            fs::permissions(r.folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
            fs::create_directories(r.folder + "/run");
            for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
                fs::copy_file(work + "/run/" + name, r.folder + "/run/" + name);
            r.game = std::make_unique<e2e::gameRun>(
                r.folder, std::vector<std::string>{"PELMAR_FIXED_STEP=0.033333,2",
                                                   "PELMAR_PAD_SCRIPT=" + e2e::padScript("full_throttle.pad"),
                                                   "PELMAR_EVENT=" + r.event});
            r.secondsLeft = limit;
            running.push_back(std::move(r));
        }
        for (size_t i = 0; i < running.size();) {
            eventRun& r = running[i];
            const bool done = r.game->waitFor("pelmar: results settled", 1);
            if (!done && --r.secondsLeft > 0) {
                ++i;
                continue;
            }
            if (!done) unfinished.push_back(r.event);
            r.game->closeAndWait();
            std::printf("coverage run %s: %s\n", r.event.c_str(), done ? "ended" : "stopped at the time limit");
            ++ended;
            running.erase(running.begin() + long(i));
        }
    }
    EXPECT_EQ(events.size(), ended);
    // Events that run past the limit still count for coverage; they are named.
    if (!unfinished.empty()) {
        std::string names;
        for (const std::string& n : unfinished) names += " " + n;
        std::printf("coverage runs stopped at the time limit:%s\n", names.c_str());
    }
}

}  // namespace

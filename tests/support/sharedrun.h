#pragma once
// One game run for all the cases of a test file: where several checks need the
// game driven along the same road, the first case of the suite plays it once
// (its own work folder with the sample packs, like runFolderTest's) and every
// case reads the same output and pictures. The suite's CTest test runs the
// whole file in one process (see WHOLE_FILE in tests/CMakeLists.txt), so the
// run is made once per test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "support/gamerun.h"

namespace e2e {

// What a finished run left behind: the folder (pictures under run/, the
// profile at savePath(work)), all it printed, whether the awaited text came and
// how it ended (closeAndWait's value).
struct finishedRun {
    std::string work;
    std::string output;
    bool reached = false;
    int exitStatus = -2000;
};

// How to play a shared run: the environment, the texts that end it, in order
// (a road may print a line more than once: each text is looked for after the
// one before; the run is closed once the last appears, or after `seconds` of
// waiting for a text) and the profile to start from (empty: the first-start
// profile gameRun writes itself).
struct runPlan {
    const char* kind = "shared";
    std::vector<std::string> env;
    std::vector<std::string> until;
    int seconds = 900;
    std::vector<uint8_t> profile;
};

// Waits until `text` appears in the game's output at or after `from`: where it
// is, or npos when it did not come within the wait.
inline size_t waitForAfter(gameRun& game, const std::string& text, size_t from, int seconds) {
    // waitFor reads on until its text appears anywhere, so a later line is
    // waited for a slice at a time by a text the game never prints.
    for (int slice = 0; slice < seconds; ++slice) {
        const size_t at = game.output.find(text, from);
        if (at != std::string::npos) return at;
        // A slice that made no frame means the game ended or stopped making
        // frames (which waitFor has already reported): no later slice can help.
        const long before = game.frames();
        if (game.waitFor("pelmar: no such line\n", 1) || game.outputClosed() || game.frames() == before) break;
    }
    return game.output.find(text, from);
}

// A work folder as runFolderTest makes one; empty when it cannot be made.
inline std::string makeRunFolder(const char* kind) {
    namespace fs = std::filesystem;
    std::string pattern = std::string("/tmp/pelmar-") + kind + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    const std::string work = pattern;
    // Made without exceptions: a missing pack leaves no folder, which the cases report.
    std::error_code ec;
    fs::create_directories(work + "/run", ec);
    if (!ec) fs::create_directories(work + "/runtime", ec);
    if (!ec) fs::permissions(work + "/runtime", fs::perms::owner_all, fs::perm_options::replace, ec);
    for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
        if (!ec) fs::copy_file(binaryDir() + "/run/" + name, work + "/run/" + name, ec);
    std::error_code noMovies;
    if (!ec && fs::is_directory(binaryDir() + "/run/movies", noMovies))
        fs::copy(binaryDir() + "/run/movies", work + "/run/movies", fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "the run folder %s could not be made: %s\n", work.c_str(), ec.message().c_str());
        std::error_code ignored;
        fs::remove_all(work, ignored);
        return {};
    }
    return work;
}

inline finishedRun playRun(const runPlan& plan) {
    finishedRun run;
    run.work = makeRunFolder(plan.kind);
    if (run.work.empty()) return run;
    if (!plan.profile.empty()) {
        std::filesystem::create_directories(std::filesystem::path(savePath(run.work)).parent_path());
        std::ofstream(savePath(run.work), std::ios::binary)
            .write(reinterpret_cast<const char*>(plan.profile.data()), std::streamsize(plan.profile.size()));
    }
    gameRun game(run.work, plan.env);
    size_t from = 0;
    run.reached = true;
    for (const std::string& text : plan.until) {
        from = waitForAfter(game, text, from, plan.seconds);
        if (from == std::string::npos) {
            run.reached = false;
            break;
        }
        from += text.size();
    }
    run.exitStatus = game.closeAndWait();
    run.output = game.output;
    return run;
}

// The fixture of a file whose cases share one run: `Derived::plan()` says how
// to play it. The run is played before the suite's first case and its folder
// removed after the last.
template <class Derived>
class sharedRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!run_) run_ = new finishedRun(playRun(Derived::plan()));
    }
    static void TearDownTestSuite() {
        if (!run_) return;
        std::error_code ec;
        if (!run_->work.empty()) std::filesystem::remove_all(run_->work, ec);
        delete run_;
        run_ = nullptr;
    }
    // Every case starts by asserting that the run reached its end.
    void SetUp() override {
        ASSERT_NE(nullptr, run_);
        ASSERT_FALSE(run_->work.empty()) << "no work folder (the reason is printed above)";
        if (!run_->reached) {
            // The run's output is shown with the first case only.
            const bool first = !shownOutput_;
            shownOutput_ = true;
            FAIL() << "the shared run stopped short of its end"
                   << (first ? ":\n" + run_->output : std::string(" (its output is shown with the first case)"));
        }
    }
    static const finishedRun& run() { return *run_; }
    static const std::string& output() { return run_->output; }
    static std::string pictureFile(const std::string& name) { return run_->work + "/run/" + name; }

private:
    inline static finishedRun* run_ = nullptr;
    inline static bool shownOutput_ = false;
};

}  // namespace e2e

// The profile persists between runs of the real binary on the sample data: a
// first start's profile is kept, a profile written by the save writer is loaded
// as it stands, and a damaged one is replaced by a good fresh profile.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

#include "tools/savewriter.h"

namespace {

namespace fs = std::filesystem;

using e2e::binaryDir;
using e2e::gameRun;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The table sizes of a fresh profile the game wrote: its progression chunk
// begins with one (locked, not shown) pair per item, which gives the item
// count; of the event counts whose layout has the file's size, the one whose
// chunks all check good is taken. A fresh profile holds the save writer's
// defaults in every chunk but the progression, where the career has opened
// the events that need no predecessors.
bool sizesOf(const std::vector<uint8_t>& fresh, uint32_t& items, uint32_t& events) {
    auto bit = [&](size_t index) { return index / 8 < fresh.size() ? (fresh[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    for (uint32_t e = 0; e < 1000; ++e) {
        const savewriter::Layout layout = savewriter::layoutFor(items, e);
        if (layout.fileSize != fresh.size()) continue;
        if (savewriter::dumpFile(fresh, items, e).find(".check bad") != std::string::npos) continue;
        savewriter::Profile p;
        p.itemCount = items;
        p.eventCount = e;
        std::vector<uint8_t> bytes;
        if (!savewriter::encodeFile(p, bytes) || bytes.size() != fresh.size()) continue;
        bool same = true;
        for (int c : {0, 2, 3}) {
            const auto from = static_cast<std::ptrdiff_t>(layout.offset[c]);
            const auto to = from + static_cast<std::ptrdiff_t>(layout.bufferSize[c]);
            same = same && std::equal(bytes.begin() + from, bytes.begin() + to, fresh.begin() + from);
        }
        if (same) {
            events = e;
            return true;
        }
    }
    return false;
}

class saveProfile : public e2e::runFolderTest {
protected:
    saveProfile() : runFolderTest("profile") {}
    void runToTheRace() {
        // A damaged profile is shown and made again once the pad answers. Three
        // steps of 1/60 s to each drawn frame: the run only has to reach the race.
        gameRun game(work, {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_PAD_SCRIPT=" + e2e::padScript("answer_create.pad"),
                            "PELMAR_EVENT=tst_dragrace"});
        ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << game.output;
    }
    fs::path savePath() const { return fs::path(work) / "data" / "Pelmar" / "Pelmar" / "save.bin"; }
};

TEST_F(saveProfile, PersistsBetweenRuns) {
    runToTheRace();
    const std::vector<uint8_t> fresh = readFile(savePath());
    ASSERT_FALSE(fresh.empty());
    uint32_t items = 0, events = 0;
    ASSERT_TRUE(sizesOf(fresh, items, events)) << "the first run's profile is not a fresh one";
    savewriter::Profile profile;
    profile.itemCount = items;
    profile.eventCount = events;
    std::vector<uint8_t> written;

    // A writer profile is loaded, not recreated.
    profile.values["settings.cameraMode"] = 2;
    profile.values["settings.musicVolume"] = 3;
    profile.values["statistics.counters[1]"] = 5;
    ASSERT_TRUE(savewriter::encodeFile(profile, written));
    writeFile(savePath(), written);
    runToTheRace();
    const std::vector<uint8_t> loaded = readFile(savePath());
    const auto differs = std::mismatch(loaded.begin(), loaded.end(), written.begin(), written.end());
    EXPECT_TRUE(differs.first == loaded.end() && differs.second == written.end())
        << "the profile changed from byte " << (differs.first - loaded.begin()) << " of " << loaded.size();

    // A damaged one becomes a good fresh profile.
    std::vector<uint8_t> damaged = written;
    savewriter::flipBit(damaged, 448 * 8 + 77);
    writeFile(savePath(), damaged);
    runToTheRace();
    // The first run started from the harness's first-start profile, whose lessons
    // are all marked seen; the game remakes a profile with none seen.
    const std::vector<uint8_t> remade = e2e::withAllTutorialsSeen(readFile(savePath()));
    ASSERT_FALSE(remade.empty()) << "the remade profile cannot be read back";
    const auto from = std::mismatch(remade.begin(), remade.end(), fresh.begin(), fresh.end());
    if (from.first != remade.end() || from.second != fresh.end()) {
        // The fields that differ, from the two files' dumps.
        std::istringstream a(savewriter::dumpFile(remade, items, events)), b(savewriter::dumpFile(fresh, items, events));
        std::string la, lb, diff;
        while (std::getline(a, la) && std::getline(b, lb))
            if (la != lb) diff += la + " / " + lb + "\n";
        ADD_FAILURE() << "the remade profile differs from the fresh one from byte " << (from.first - remade.begin())
                      << ":\n" << diff;
    }
}

}  // namespace

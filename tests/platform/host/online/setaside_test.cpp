// The damaged online database moves aside with its journal files all or
// nothing: a kill at any step leaves the old database with every one of its
// journals either at its own name or at the set-aside name, never a database
// at one place and a journal at the other, and the next start finishes or
// undoes the move. A step that fails undoes the move and says so.
#include "platform/host/online/setaside.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/online/store.h"

namespace fs = std::filesystem;

namespace setaside {

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

ino_t inodeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

const std::vector<std::string> kAll = {"", "-wal", "-shm", "-journal"};

// The old database and its journals by their files (not their names).
struct Old {
    std::vector<ino_t> inodes;  // in the order of kAll
    std::string dbBytes;
};

// True when every old file stands at `base` with its suffix.
bool wholeAt(const std::string& base, const Old& old) {
    for (size_t i = 0; i < kAll.size(); ++i)
        if (inodeOf(base + kAll[i]) != old.inodes[i]) return false;
    return bytesOf(base) == old.dbBytes;
}

// True when nothing at all stands at `base` or at its journals' names.
bool emptyAt(const std::string& base) {
    for (const std::string& suffix : kAll)
        if (inodeOf(base + suffix) != 0) return false;
    return true;
}

// True when a place that holds the old database holds all of its journals.
bool neverApart(const std::string& path, const std::string& aside, const Old& old) {
    for (const std::string& base : {path, aside})
        if (inodeOf(base) == old.inodes[0] && !wholeAt(base, old)) return false;
    return inodeOf(path) == old.inodes[0] || inodeOf(aside) == old.inodes[0];
}

// A damaged database with all three journal files beside it.
Old makeDamaged(const std::string& path) {
    std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
    std::ofstream(path + "-wal", std::ios::binary) << std::string(4096, 'w');
    std::ofstream(path + "-shm", std::ios::binary) << std::string(32768, 's');
    std::ofstream(path + "-journal", std::ios::binary) << std::string(1, '\0') << std::string(511, 'j');
    Old old;
    for (const std::string& suffix : kAll) old.inodes.push_back(inodeOf(path + suffix));
    old.dbBytes = bytesOf(path);
    return old;
}

int s_killAt = -1;
int s_failAt[2] = {-1, -1};
int s_stepsSeen = 0;

int killOrFail(int step) {
    s_stepsSeen = step + 1;
    if (step == s_killAt) ::_exit(0);
    return step == s_failAt[0] || step == s_failAt[1] ? EIO : 0;
}

// Runs `work` in a child that the hook ends at step killAt; true when the child
// ended there or finished.
template <class Work>
bool runKilledAt(int killAt, Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        s_killAt = killAt;
        hostonline::setMoveStepHook(&killOrFail);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SetAside : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelmar-setaside-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        hostonline::setMoveStepHook(nullptr);
        fs::remove_all(folder);
    }
    std::string folder;
};

// The steps of a set-aside with three journals, counted by the hook.
int stepsOfASetAside(const std::string& folder) {
    const std::string path = folder + "/count.sqlite";
    makeDamaged(path);
    s_killAt = -1;
    s_failAt[0] = s_failAt[1] = -1;
    s_stepsSeen = 0;
    hostonline::setMoveStepHook(&killOrFail);
    std::string aside, why;
    const bool moved = hostonline::setAside(path, aside, why);
    hostonline::setMoveStepHook(nullptr);
    EXPECT_TRUE(moved) << why;
    return s_stepsSeen;
}

// A kill at each step: the old database stands whole with its journals at one
// of the two names; the next start leaves it whole at exactly one, and a
// set-aside tried again then ends with all of it aside and nothing left behind.
TEST_F(SetAside, AKillAtAnyStepNeverSeparatesTheDatabaseFromItsJournals) {
    const int steps = stepsOfASetAside(folder);
    ASSERT_GE(steps, 4);  // a step at least for each of the four files
    for (int k = 0; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k));
        const std::string path = folder + "/k" + std::to_string(k) + ".sqlite";
        const std::string aside = path + ".damaged";
        const Old old = makeDamaged(path);
        ASSERT_TRUE(runKilledAt(k, [&] {
            std::string tried, why;
            hostonline::setAside(path, tried, why);
        }));
        EXPECT_TRUE(neverApart(path, aside, old));

        // The next start.
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(hostonline::settleCutShortMoves(path));
        const std::string told = ::testing::internal::GetCapturedStderr();
        const bool home = wholeAt(path, old) && emptyAt(aside);
        const bool away = wholeAt(aside, old) && emptyAt(path);
        EXPECT_TRUE(home != away) << "home " << home << ", away " << away << "; " << told;
        if (home) {
            std::string tried, why;
            ASSERT_TRUE(hostonline::setAside(path, tried, why)) << why;
            EXPECT_EQ(tried, aside);
        }
        EXPECT_TRUE(wholeAt(aside, old) && emptyAt(path));
        EXPECT_TRUE(emptyAt(path + ".damaged.2"));
    }
}

// The same through the store, as the game starts: a damaged database with its
// hot-less rollback journal, killed at each step of its set-aside; the next
// start keeps it whole aside and opens a fresh one.
TEST_F(SetAside, TheStoreKilledWhileSettingAsideKeepsTheOldFileWhole) {
    for (int k = 0; k <= 7; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k));
        const std::string path = folder + "/s" + std::to_string(k) + ".sqlite";
        const std::string aside = path + ".damaged";
        std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
        std::ofstream(path + "-journal", std::ios::binary) << std::string(1, '\0') << std::string(511, 'j');
        const ino_t db = inodeOf(path), journal = inodeOf(path + "-journal");
        ASSERT_TRUE(runKilledAt(k, [&] {
            hostonline::Store store;
            store.open(path);
        }));
        const bool home = inodeOf(path) == db && inodeOf(path + "-journal") == journal;
        const bool away = inodeOf(aside) == db && inodeOf(aside + "-journal") == journal;
        EXPECT_TRUE(home || away);
        if (inodeOf(path) == db) EXPECT_EQ(inodeOf(path + "-journal"), journal);
        if (inodeOf(aside) == db) EXPECT_EQ(inodeOf(aside + "-journal"), journal);

        ::testing::internal::CaptureStderr();
        hostonline::Store store;
        const bool opened = store.open(path);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened) << told;
        EXPECT_EQ(inodeOf(aside), db) << told;
        EXPECT_EQ(inodeOf(aside + "-journal"), journal) << told;
        EXPECT_EQ(bytesOf(aside), std::string(8192, 'x'));
        EXPECT_NE(inodeOf(path), db);
        EXPECT_EQ(inodeOf(path + "-journal"), 0u) << "no old journal beside the fresh database";
        EXPECT_EQ(inodeOf(path + ".damaged.2"), 0u);
    }
}

// A step that fails undoes every step made before it: the database and its
// journals stand whole at their own names, nothing at the set-aside name, and
// the failure is told. An undo step that fails as well is told too.
TEST_F(SetAside, AFailedStepUndoesTheMoveAndIsTold) {
    const int steps = stepsOfASetAside(folder);
    for (int k = 0; k < steps; ++k) {
        for (bool undoFails : {false, true}) {
            SCOPED_TRACE("step " + std::to_string(k) + (undoFails ? " and the undo's first step" : "") + " fail");
            const std::string path =
                folder + "/f" + std::to_string(k) + (undoFails ? "u" : "") + ".sqlite";
            const std::string aside = path + ".damaged";
            const Old old = makeDamaged(path);
            s_killAt = -1;
            s_failAt[0] = k;
            s_failAt[1] = undoFails ? k + 1 : -1;
            hostonline::setMoveStepHook(&killOrFail);
            std::string tried, why;
            const bool moved = hostonline::setAside(path, tried, why);
            hostonline::setMoveStepHook(nullptr);
            EXPECT_FALSE(moved);
            EXPECT_EQ(tried, aside);
            EXPECT_NE(why.find(strerror(EIO)), std::string::npos) << why;
            if (!undoFails) {
                EXPECT_TRUE(wholeAt(path, old)) << why;
                EXPECT_TRUE(emptyAt(aside)) << why;
            } else {
                EXPECT_NE(why.find("undoing the move failed too"), std::string::npos) << why;
                EXPECT_TRUE(neverApart(path, aside, old)) << why;
            }
        }
    }
}

}  // namespace setaside

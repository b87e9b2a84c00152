// A sound online database is never moved: only damage (not a database,
// malformed pages, a failed quick check, another layout) sets a file aside.
// Every other failure leaves the file and its scores where they are; a fresh
// file that fails too gives the set-aside one back; the set-aside name never
// replaces an earlier one.
#include "platform/host/online/store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace storekeep {

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

size_t timesIn(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool putScore(hostonline::Store& store, int32_t score) {
    uint64_t board = 0;
    bool changed = false;
    return store.findBoard("LB_1", board) && board != 0 && store.putUser(7, "player") &&
           store.upload(board, 7, 2, score, changed);
}

int32_t scoreOf(hostonline::Store& store) {
    uint64_t board = 0;
    std::vector<hostonline::Store::Entry> entries;
    if (!store.findBoard("LB_1", board) || !store.userEntry(board, 7, entries) || entries.size() != 1) return -1;
    return entries[0].score;
}

bool exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Names in the folder beside the database (its own name and journal files left out).
std::vector<std::string> besides(const fs::path& folder) {
    const std::string own = hostonline::kDatabaseName;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != own && name != own + "-wal" && name != own + "-shm") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class OnlineStoreKeep : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("pelmar-storekeep-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override {
        hostonline::injectOpenFailure(0, 0);
        fs::remove_all(root);
    }
    // A sound database of the game's with the player's score 100, in a folder of its own.
    std::string soundDatabase(const std::string& label) {
        const fs::path folder = root / label;
        fs::create_directories(folder);
        const std::string path = (folder / hostonline::kDatabaseName).string();
        hostonline::Store store;
        EXPECT_TRUE(store.open(path)) << label;
        EXPECT_TRUE(putScore(store, 100)) << label;
        return path;
    }
    // Opens with stderr captured.
    bool openTelling(hostonline::Store& store, const std::string& path, std::string& told) {
        ::testing::internal::CaptureStderr();
        const bool opened = store.open(path);
        told = ::testing::internal::GetCapturedStderr();
        return opened;
    }

    fs::path root;
};

}  // namespace storekeep

using storekeep::OnlineStoreKeep;
using storekeep::besides;
using storekeep::timesIn;
using storekeep::exec;
using storekeep::putScore;
using storekeep::bytesOf;
using storekeep::scoreOf;

// Failures that are not the file's -- a statement this library refuses, a
// lock race of the journal, a fault in the game's own SQL, a file's trigger
// refusing the game's rows -- say "cannot be used" and leave the file as it
// was, at every start; once the cause is gone the scores are all there.
TEST_F(OnlineStoreKeep, ASoundDatabaseStaysWhateverElseFails) {
    const struct {
        const char* label;
        int injected;  // 0: the fixture's own refusal
    } cases[] = {{"refused statement", SQLITE_ERROR},  {"journal lock race", SQLITE_PROTOCOL},
                 {"constraint", SQLITE_CONSTRAINT},     {"mismatch", SQLITE_MISMATCH},
                 {"schema changed", SQLITE_SCHEMA},     {"range", SQLITE_RANGE},
                 {"refusing trigger", 0}};
    for (const auto& c : cases) {
        const std::string path = soundDatabase(c.label);
        const char* dropTrigger = "DROP TRIGGER refuse;";
        if (c.injected == 0)
            ASSERT_TRUE(exec(path, "CREATE TRIGGER refuse BEFORE INSERT ON boards BEGIN "
                                   "SELECT RAISE(ABORT, 'no new boards'); END;"));
        const std::string before = bytesOf(path);
        for (int start = 1; start <= 2; ++start) {
            if (c.injected) hostonline::injectOpenFailure(c.injected, 1);
            hostonline::Store store;
            std::string told;
            EXPECT_FALSE(openTelling(store, path, told)) << c.label;
            EXPECT_EQ(timesIn(told, "cannot be used"), 1u) << c.label << ": " << told;
            EXPECT_EQ(timesIn(told, "\n"), 1u) << c.label << ": " << told;
            EXPECT_EQ(told.find("damaged"), std::string::npos) << c.label << ": " << told;
            EXPECT_TRUE(besides(fs::path(path).parent_path()).empty()) << c.label << " start " << start;
            EXPECT_TRUE(bytesOf(path) == before) << c.label << ": left as it was";
        }
        if (c.injected == 0) ASSERT_TRUE(exec(path, dropTrigger));
        hostonline::Store store;
        std::string told;
        ASSERT_TRUE(openTelling(store, path, told)) << c.label << ": " << told;
        EXPECT_EQ(told, "") << c.label;
        EXPECT_EQ(scoreOf(store), 100) << c.label;
    }
}

// A file is "not the game's" when a name of the game's schema stands for
// something else in it, or when it holds tables and none of the game's; tables
// of other names beside the game's are left alone.
TEST_F(OnlineStoreKeep, OnlyALayoutThatIsNotTheGamesIsSetAside) {
    const struct {
        const char* label;
        const char* sql;  // run on a sound database of the game's
        bool aside;
    } cases[] = {
        {"an older users table", "DROP TABLE users; CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT NOT NULL);",
         true},
        {"a view named like a table",
         "DROP TABLE friends; CREATE VIEW friends AS SELECT 1 AS user_id, 2 AS friend_id, 3 AS ordinal;", true},
        {"a column of another type", "DROP TABLE unlocked; CREATE TABLE unlocked(user_id TEXT, name TEXT);", true},
        {"only tables of its own",
         "DROP TABLE users; DROP TABLE friends; DROP TABLE achievements; DROP TABLE unlocked; DROP TABLE boards;"
         " DROP TABLE entries; CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');",
         true},
        {"a table of its own beside", "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');", false},
        {"an index of its own beside", "CREATE INDEX by_score ON entries(score);", false},
    };
    for (const auto& c : cases) {
        const std::string path = soundDatabase(c.label);
        ASSERT_TRUE(exec(path, c.sql)) << c.label;
        const std::string before = bytesOf(path);
        hostonline::Store store;
        std::string told;
        ASSERT_TRUE(openTelling(store, path, told)) << c.label << ": " << told;
        const std::vector<std::string> beside = besides(fs::path(path).parent_path());
        if (c.aside) {
            EXPECT_NE(told.find("a layout that is not the game's"), std::string::npos) << c.label << ": " << told;
            ASSERT_EQ(beside.size(), 1u) << c.label;
            EXPECT_EQ(beside[0], std::string(hostonline::kDatabaseName) + ".damaged") << c.label;
            EXPECT_TRUE(bytesOf(path + ".damaged") == before) << c.label;
            EXPECT_EQ(scoreOf(store), -1) << c.label << ": a fresh one";
        } else {
            EXPECT_EQ(told, "") << c.label;
            EXPECT_TRUE(beside.empty()) << c.label;
            EXPECT_EQ(scoreOf(store), 100) << c.label;
        }
        EXPECT_TRUE(putScore(store, 300)) << c.label;
    }
}

// When a fresh database fails as well, the fault was never the file's: the
// file set aside goes back under its name (with nothing of the fresh one
// left), and that is said.
TEST_F(OnlineStoreKeep, AFreshDatabaseThatFailsTooGivesTheFileBack) {
    enum class File { sound, randomBytes, cutInHalf };
    const struct {
        const char* label;
        File file;
        int injected;
        int times;
    } cases[] = {{"sound, taken for damage twice", File::sound, SQLITE_CORRUPT, 2},
                 {"sound, not a database twice", File::sound, SQLITE_NOTADB, 2},
                 {"random bytes, a refused statement", File::randomBytes, SQLITE_ERROR, 1},
                 {"cut in half, a journal lock race", File::cutInHalf, SQLITE_PROTOCOL, 1}};
    for (const auto& c : cases) {
        const std::string path = soundDatabase(c.label);
        if (c.file == File::randomBytes) {
            std::mt19937 random(11);
            std::string bytes(fs::file_size(path), '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
        if (c.file == File::cutInHalf) fs::resize_file(path, fs::file_size(path) / 2);
        const std::string before = bytesOf(path);
        hostonline::injectOpenFailure(c.injected, c.times);
        {
            hostonline::Store store;
            std::string told;
            EXPECT_FALSE(openTelling(store, path, told)) << c.label;
            EXPECT_EQ(timesIn(told, "kept as " + path + ".damaged,"), 1u) << c.label << ": " << told;
            EXPECT_EQ(timesIn(told, "cannot be used either"), 1u) << c.label << ": " << told;
            EXPECT_EQ(timesIn(told, "put back as it was"), 1u) << c.label << ": " << told;
            EXPECT_FALSE(store.isOpen()) << c.label;
        }
        EXPECT_TRUE(besides(fs::path(path).parent_path()).empty()) << c.label;
        EXPECT_TRUE(bytesOf(path) == before) << c.label << ": back as it was";
        if (c.file == File::sound) {
            hostonline::Store store;
            std::string told;
            ASSERT_TRUE(openTelling(store, path, told)) << c.label << ": " << told;
            EXPECT_EQ(scoreOf(store), 100) << c.label;
        }
    }
}

// With every set-aside name taken, the damaged file stays under its name and
// nothing kept earlier is replaced.
TEST_F(OnlineStoreKeep, TheSetAsideNameNeverReplacesAnEarlierOne) {
    const std::string path = soundDatabase("all taken");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    std::vector<std::string> taken;
    for (int n = 1; n < 1000; ++n) {
        taken.push_back(path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n)));
        std::ofstream(taken.back(), std::ios::binary) << "earlier " << n;
    }
    hostonline::Store store;
    std::string told;
    EXPECT_FALSE(openTelling(store, path, told));
    EXPECT_EQ(timesIn(told, "could not be set aside"), 1u) << told;
    EXPECT_TRUE(bytesOf(path) == std::string(4096, 'x'));
    for (size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ(bytesOf(taken[i]), "earlier " + std::to_string(i + 1)) << taken[i];
}

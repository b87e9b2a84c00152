// The online service's database set right: a damaged one is named once with
// its cause, kept beside under another name, and a fresh one takes its place,
// so scores are kept again at once.
#include "platform/host/online/store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Puts a score on the first board and reads it back.
bool keepsAScore(hostonline::Store& store, int32_t score) {
    uint64_t board = 0;
    bool changed = false;
    std::vector<hostonline::Store::Entry> entries;
    return store.findBoard("LB_1", board) && board != 0 && store.putUser(7, "player") &&
           store.upload(board, 7, 2, score, changed) && store.userEntry(board, 7, entries) && entries.size() == 1 &&
           entries[0].score == score;
}

TEST(OnlineStore, ADamagedDatabaseIsSetAsideAndAFreshOneStarted) {
    enum class Damage { cutInHalf, randomBytes, otherSchema, folder };
    const struct {
        Damage damage;
        const char* label;
    } cases[] = {{Damage::cutInHalf, "cut in half"},
                 {Damage::randomBytes, "random bytes"},
                 {Damage::otherSchema, "another schema"},
                 {Damage::folder, "a folder"}};
    const fs::path root = fs::temp_directory_path() / ("pelmar-onlinestore-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        const fs::path folder = root / c.label;
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string path = (folder / hostonline::kDatabaseName).string();
        {
            hostonline::Store store;
            ASSERT_TRUE(store.open(path)) << c.label;
            ASSERT_TRUE(keepsAScore(store, 100)) << c.label;
        }
        switch (c.damage) {
            case Damage::cutInHalf:
                fs::resize_file(path, fs::file_size(path) / 2);
                break;
            case Damage::randomBytes: {
                std::mt19937 random(7);
                std::string bytes(fs::file_size(path), '\0');
                for (char& b : bytes) b = static_cast<char>(random());
                std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
                break;
            }
            case Damage::otherSchema: {
                fs::remove(path);
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE entries(what TEXT); INSERT INTO entries VALUES('theirs');",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
                break;
            }
            case Damage::folder:
                fs::remove(path);
                fs::create_directory(path);
                std::ofstream(path + "/inside") << "kept";
                break;
        }
        const std::string damagedBytes = c.damage == Damage::folder ? std::string() : readAll(path);

        ::testing::internal::CaptureStderr();
        hostonline::Store store;
        const bool opened = store.open(path);
        const std::string told = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened) << c.label << ": " << told;
        EXPECT_EQ(count(told, "damaged ("), 1u) << c.label << ": " << told;
        EXPECT_EQ(count(told, "\n"), 1u) << c.label << ": " << told;
        EXPECT_NE(told.find(path), std::string::npos) << c.label << ": " << told;
        // Kept beside, as it was.
        const fs::path aside = path + ".damaged";
        if (c.damage == Damage::folder) {
            EXPECT_EQ(readAll(aside / "inside"), "kept") << c.label;
        } else {
            const std::string kept = readAll(aside);
            EXPECT_EQ(kept.size(), damagedBytes.size()) << c.label;
            EXPECT_TRUE(kept == damagedBytes) << c.label << ": kept as it was";
        }
        // Scores are kept again, in this run and the next, with no more words.
        EXPECT_TRUE(keepsAScore(store, 200)) << c.label;
        store.close();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(store.open(path)) << c.label;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.label;
        EXPECT_TRUE(keepsAScore(store, 300)) << c.label;
        store.close();
        // A second damage never costs the first one kept.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(store.open(path)) << c.label;
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << c.label;
        EXPECT_TRUE(readAll(path + ".damaged.2") == std::string(4096, 'x')) << c.label;
        store.close();
    }
    fs::remove_all(root);
}

// The score the first board holds for the player, -1 for none.
int32_t keptScore(hostonline::Store& store) {
    uint64_t board = 0;
    std::vector<hostonline::Store::Entry> entries;
    if (!store.findBoard("LB_1", board) || board == 0 || !store.userEntry(board, 7, entries) || entries.size() != 1)
        return -1;
    return entries[0].score;
}

// Root reads and writes past a file's mode. While one of these stands, this
// thread is held to the mode like any user: the two capabilities that pass the
// mode by are out of its effective set (capabilities are the thread's own).
class HeldToFileModes {
public:
    HeldToFileModes() {
        if (::geteuid() != 0) return;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~HeldToFileModes() {
        if (m_lowered) ::syscall(SYS_capset, &m_header, m_saved);
    }
    HeldToFileModes(const HeldToFileModes&) = delete;
    HeldToFileModes& operator=(const HeldToFileModes&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// A sound database the game cannot use just now -- held by another program, or
// not writable -- is no damage: it stays at its name, nothing is set aside, the
// reason is told as "cannot be used", and once free it opens with its scores.
TEST(OnlineStore, ASoundDatabaseThatCannotBeUsedStaysInPlaceWithItsScores) {
    enum class Hold { locked, readOnly, busy };
    const struct {
        Hold hold;
        const char* label;
    } cases[] = {{Hold::locked, "locked by another connection"},
                 {Hold::readOnly, "read-only"},
                 {Hold::busy, "busy with another connection's write"}};
    const fs::path root = fs::temp_directory_path() / ("pelmar-onlinestore-held-" + std::to_string(::getpid()));
    std::vector<std::string> cannotHold;  // rows whose hold could not be made here
    for (const auto& c : cases) {
        const fs::path folder = root / c.label;
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string path = (folder / hostonline::kDatabaseName).string();
        {
            hostonline::Store store;
            ASSERT_TRUE(store.open(path)) << c.label;
            ASSERT_TRUE(keepsAScore(store, 100)) << c.label;
        }
        // The holder: another connection to the same file.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK) << c.label;
        switch (c.hold) {
            case Hold::locked:
                ASSERT_EQ(sqlite3_exec(other,
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                       " INSERT INTO users(id, name) VALUES(99, 'holder'); COMMIT;",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK)
                    << c.label << ": " << sqlite3_errmsg(other);
                break;
            case Hold::readOnly:
                sqlite3_close(other);
                other = nullptr;
                ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
                break;
            case Hold::busy:
                ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO users(id, name) VALUES(99, 'holder');",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK)
                    << c.label << ": " << sqlite3_errmsg(other);
                break;
        }
        const std::string before = readAll(path);

        std::optional<HeldToFileModes> held;
        if (c.hold == Hold::readOnly) {
            held.emplace();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                held.reset();
                ::chmod(path.c_str(), 0644);
                cannotHold.push_back(c.label);
                continue;
            }
        }
        ::testing::internal::CaptureStderr();
        hostonline::Store store;
        const bool opened = store.open(path);
        const std::string told = ::testing::internal::GetCapturedStderr();
        held.reset();
        EXPECT_FALSE(opened) << c.label << ": " << told;
        EXPECT_NE(told.find("pelmar: the online database " + path + " cannot be used: "), std::string::npos)
            << c.label << ": " << told;
        EXPECT_EQ(told.find("damaged"), std::string::npos) << c.label << ": " << told;
        EXPECT_EQ(count(told, "\n"), 1u) << c.label << ": " << told;
        store.close();
        // Left where it was, as it was, nothing set aside.
        EXPECT_TRUE(fs::is_regular_file(path)) << c.label;
        EXPECT_TRUE(readAll(path) == before) << c.label;
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
                << c.label << ": " << entry.path();

        // Free again: the same file opens with its score.
        if (c.hold == Hold::readOnly) {
            ::chmod(path.c_str(), 0644);
        } else {
            if (c.hold == Hold::busy) sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        ASSERT_TRUE(store.open(path)) << c.label;
        EXPECT_EQ(keptScore(store), 100) << c.label;
        store.close();
    }
    fs::remove_all(root);
    if (!cannotHold.empty()) GTEST_SKIP() << "the file stayed writable for the row \"" << cannotHold[0] << "\"";
}

}  // namespace

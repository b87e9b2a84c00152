// The one-copy lock: a lock file in the folder it guards, one holder at a time
// whatever session each copy comes from; junk at its name refused with its
// cause and remedy; a folder that cannot hold it told apart from both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/os/instancelock.h"

namespace {

namespace fs = std::filesystem;

// The tests run as root, which passes every permission check a player meets:
// the cases run in a child process as the unprivileged "nobody" then.
constexpr uid_t kPlayer = 65534;

bool lockTestAsRoot() { return ::geteuid() == 0; }
uid_t lockTestPlayer() { return lockTestAsRoot() ? kPlayer : ::geteuid(); }

// What two acquires one after the other (both kept) gave in a child process
// of the player: "<first> <second>|<first's failure>".
std::string lockTestTwoAcquires(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (lockTestAsRoot() && (setgid(kPlayer) != 0 || setuid(kPlayer) != 0)) _exit(3);
        host::InstanceLock first, second;
        const int one = static_cast<int>(first.acquire(folder, "PELMAR"));
        const int two = static_cast<int>(second.acquire(folder, "PELMAR"));
        const std::string report = std::to_string(one) + " " + std::to_string(two) + "|" + first.failure();
        if (write(fds[1], report.data(), report.size()) < 0) _exit(4);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return report;
}

std::string lockTestResults(host::InstanceLockResult a, host::InstanceLockResult b) {
    return std::to_string(static_cast<int>(a)) + " " + std::to_string(static_cast<int>(b));
}

class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pelmar-lock-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        // The player may look into the test's folder.
        ASSERT_EQ(chmod(dir, 0755), 0);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::all, ec);
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    std::string root;
};

}  // namespace

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstEnds) {
    const std::string folder = root + "/save";
    host::InstanceLock first;
    ASSERT_EQ(first.acquire(folder, "PELMAR"), host::InstanceLockResult::Acquired) << first.failure();
    EXPECT_EQ(first.path(), folder + "/PELMAR.lock");
    // Another process must be refused while this one holds the lock.
    pid_t child = fork();
    if (child == 0) {
        host::InstanceLock second;
        _exit(second.acquire(folder, "PELMAR") == host::InstanceLockResult::AlreadyHeld ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first.release();
    child = fork();
    if (child == 0) {
        host::InstanceLock second;
        _exit(second.acquire(folder, "PELMAR") == host::InstanceLockResult::Acquired ? 0 : 1);
    }
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The lock belongs to the folder it guards, not to the login session: the
// runtime folder, whether present, missing or unset, changes nothing, and two
// folders have two locks.
TEST_F(InstanceLockTest, OneHolderPerFolderWhateverTheSession) {
    const std::string a = root + "/a", b = root + "/b";
    const struct {
        const char* label;
        const char* runtime;  // null: unset
    } sessions[] = {{"a runtime folder that is gone", "/nonexistent/run/user/1000"}, {"no runtime folder", nullptr}};
    for (const auto& s : sessions) {
        SCOPED_TRACE(s.label);
        if (s.runtime)
            setenv("XDG_RUNTIME_DIR", s.runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        host::InstanceLock first, second, other;
        EXPECT_EQ(first.acquire(a, "PELMAR"), host::InstanceLockResult::Acquired) << first.failure();
        EXPECT_EQ(second.acquire(a, "PELMAR"), host::InstanceLockResult::AlreadyHeld) << second.failure();
        EXPECT_EQ(other.acquire(b, "PELMAR"), host::InstanceLockResult::Acquired) << other.failure();
    }
    unsetenv("XDG_RUNTIME_DIR");
}

// What stands at the lock's name, or what the folder is, as a player meets
// it: two copies one after the other, each keeping what it got. Junk at the
// name is refused for every copy alike, naming what stands there and what to
// do; a folder that cannot hold the lock lets the game start.
TEST_F(InstanceLockTest, WhatStandsAtTheNameAndWhatTheFolderIs) {
    using R = host::InstanceLockResult;
    enum class Fixture { missingFolder, leftOver, folderAtName, fifo, link, othersPrivate, othersReadable,
                         ownModeZero, readOnlyFolder, readOnlyFolderWithLock, fileForFolder };
    const struct {
        const char* label;
        Fixture fixture;
        R first, second;
        const char* told;  // in the first copy's failure; null: nothing told
        bool needsOtherUser;
    } cases[] = {
        {"the folder is made", Fixture::missingFolder, R::Acquired, R::AlreadyHeld, nullptr, false},
        {"a lock file left by an earlier run", Fixture::leftOver, R::Acquired, R::AlreadyHeld, nullptr, false},
        {"a folder", Fixture::folderAtName, R::Refused, R::Refused,
         "a folder stands at its name; remove it to start the game", false},
        {"a fifo", Fixture::fifo, R::Refused, R::Refused, "a fifo stands at its name; remove it to start the game",
         false},
        {"a symbolic link", Fixture::link, R::Refused, R::Refused,
         "a symbolic link stands at its name; remove it to start the game", false},
        {"root's lock file of mode 0600", Fixture::othersPrivate, R::Refused, R::Refused,
         "it belongs to another user (root); remove it to start the game", true},
        {"root's lock file of mode 0644", Fixture::othersReadable, R::Refused, R::Refused,
         "it belongs to another user (root); remove it to start the game", true},
        {"the player's own lock file of mode 0000", Fixture::ownModeZero, R::Refused, R::Refused,
         "it cannot be opened (Permission denied; its mode is 0000); give it read and write permission again or "
         "remove it to start the game",
         false},
        {"a read-only folder", Fixture::readOnlyFolder, R::Unavailable, R::Unavailable,
         "it cannot be made: Permission denied", false},
        {"a read-only folder holding the lock file", Fixture::readOnlyFolderWithLock, R::Acquired, R::AlreadyHeld,
         nullptr, false},
        {"a file where the folder should be", Fixture::fileForFolder, R::Unavailable, R::Unavailable,
         "its folder cannot be made", false},
    };
    // The player's own data folder holds the save folder.
    const uid_t player = lockTestPlayer();
    const std::string home = root + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), player, player), 0);
    const std::string folder = home + "/save";
    const std::string lockFile = folder + "/PELMAR.lock";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsOtherUser && !lockTestAsRoot()) continue;  // only root can leave a file of another user
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
        if (c.fixture == Fixture::fileForFolder) {
            ASSERT_EQ(close(open(folder.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
        } else if (c.fixture != Fixture::missingFolder) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(chown(folder.c_str(), player, player), 0);
        }
        const auto ownFile = [&](mode_t mode) {
            ASSERT_EQ(close(open(lockFile.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
            ASSERT_EQ(chown(lockFile.c_str(), player, player), 0);
            ASSERT_EQ(chmod(lockFile.c_str(), mode), 0);
        };
        switch (c.fixture) {
            case Fixture::missingFolder:
            case Fixture::fileForFolder:
            case Fixture::readOnlyFolder: break;
            case Fixture::leftOver:
            case Fixture::readOnlyFolderWithLock: ownFile(0600); break;
            case Fixture::folderAtName: ASSERT_EQ(mkdir(lockFile.c_str(), 0700), 0); break;
            case Fixture::fifo: ASSERT_EQ(mkfifo(lockFile.c_str(), 0600), 0); break;
            case Fixture::link:
                ASSERT_EQ(close(open((root + "/elsewhere").c_str(), O_CREAT | O_WRONLY, 0666)), 0);
                ASSERT_EQ(symlink((root + "/elsewhere").c_str(), lockFile.c_str()), 0);
                break;
            case Fixture::othersPrivate:
            case Fixture::othersReadable:
                ASSERT_EQ(close(open(lockFile.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
                ASSERT_EQ(chmod(lockFile.c_str(), c.fixture == Fixture::othersPrivate ? 0600 : 0644), 0);
                break;
            case Fixture::ownModeZero: ownFile(0); break;
        }
        if (c.fixture == Fixture::readOnlyFolder || c.fixture == Fixture::readOnlyFolderWithLock)
            ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
        const std::string report = lockTestTwoAcquires(folder);
        const size_t bar = report.find('|');
        ASSERT_NE(bar, std::string::npos) << report;
        EXPECT_EQ(report.substr(0, bar), lockTestResults(c.first, c.second)) << report;
        const std::string failure = report.substr(bar + 1);
        if (c.told)
            EXPECT_NE(failure.find(c.told), std::string::npos) << failure;
        else
            EXPECT_EQ(failure, "");
    }
}

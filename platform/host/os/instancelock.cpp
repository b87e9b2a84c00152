#include "platform/host/os/instancelock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace host {

namespace {

constexpr const char* kRemedy = "; remove it to start the game";

// What stands at the lock's name when it is not a regular file.
std::string strangerAtTheName(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a fifo"
                       : S_ISLNK(mode)  ? "a symbolic link"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device node"
                                                        : "something that is not a file";
    return std::string(kind) + " stands at its name" + kRemedy;
}

std::string ownerName(uid_t uid) {
    char buffer[1024];
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

std::string othersFile(uid_t uid) { return "it belongs to another user (" + ownerName(uid) + ")" + kRemedy; }

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Errors of flock that say the file system keeps no locks, not that the file
// is wrong.
bool noLocksHere(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL; }

}  // namespace

InstanceLock::~InstanceLock() { release(); }

InstanceLockResult InstanceLock::open(int& fd) {
    // O_NOFOLLOW: a link at the name is never followed out of the folder.
    // O_NONBLOCK: a fifo at the name never holds the start up.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd >= 0) return InstanceLockResult::Acquired;
    const int err = errno;
    struct stat st;
    if (::lstat(m_path.c_str(), &st) != 0) {
        // Nothing stands there and nothing can be made: the folder holds no lock.
        m_failure = std::string("it cannot be made: ") + std::strerror(err);
        return InstanceLockResult::Unavailable;
    }
    if (!S_ISREG(st.st_mode)) {
        m_failure = strangerAtTheName(st.st_mode);
        return InstanceLockResult::Refused;
    }
    // A lock file in a folder that has become read-only still locks when read.
    fd = ::open(m_path.c_str(), O_RDONLY | kFlags);
    if (fd >= 0) return InstanceLockResult::Acquired;
    const int readErr = errno;
    if (st.st_uid != ::geteuid())
        m_failure = othersFile(st.st_uid);
    else
        m_failure = std::string("it cannot be opened (") + std::strerror(readErr) + "; its mode is " +
                    modeText(st.st_mode) + "); give it read and write permission again or remove it to start the game";
    return InstanceLockResult::Refused;
}

InstanceLockResult InstanceLock::acquire(const std::string& folder, std::string_view name) {
    release();
    m_failure.clear();
    std::string clean;
    for (char c : name) clean.push_back((c == '/' || c == '\0') ? '_' : c);
    m_path = folder;
    if (!m_path.empty() && m_path.back() != '/') m_path += '/';
    m_path += clean + ".lock";
    if (folder.empty()) {
        m_failure = "no folder is known for it";
        return InstanceLockResult::Unavailable;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        m_failure = "its folder cannot be made: " + ec.message();
        return InstanceLockResult::Unavailable;
    }
    int fd = -1;
    const InstanceLockResult opened = open(fd);
    if (opened != InstanceLockResult::Acquired) return opened;
    // Looked at as opened, so that what was checked is what is locked.
    struct stat st;
    if (::fstat(fd, &st) != 0) m_failure = std::string(std::strerror(errno)) + kRemedy;
    else if (!S_ISREG(st.st_mode)) m_failure = strangerAtTheName(st.st_mode);
    else if (st.st_uid != ::geteuid()) m_failure = othersFile(st.st_uid);
    if (!m_failure.empty()) {
        ::close(fd);
        return InstanceLockResult::Refused;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return InstanceLockResult::AlreadyHeld;
        m_failure = std::string("it cannot be locked: ") + std::strerror(err);
        return noLocksHere(err) ? InstanceLockResult::Unavailable : InstanceLockResult::Refused;
    }
    m_fd = fd;
    return InstanceLockResult::Acquired;
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace host

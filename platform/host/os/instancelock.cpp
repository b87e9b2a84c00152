#include "platform/host/os/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

// What stands at the lock's name when it is not a regular file.
std::string strangerAtTheName(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a fifo"
                       : S_ISLNK(mode)  ? "a symbolic link"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device node"
                                                        : "something that is not a file";
    return std::string(kind) + " stands at its name; remove it to start the game";
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

InstanceLockResult InstanceLock::acquire(std::string_view name) {
    release();
    std::string clean;
    for (char c : name) clean.push_back((c == '/' || c == '\0') ? '_' : c);
    std::string path;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        path = std::string(runtime) + "/" + clean + ".lock";
    else
        path = "/tmp/" + clean + "-" + std::to_string(getuid()) + ".lock";
    m_path = path;
    m_failure.clear();
    // O_NOFOLLOW: the temporary folder is shared, so never follow a planted link.
    // O_NONBLOCK: a fifo at the name never holds the start up.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st;
    if (fd < 0) {
        const int err = errno;
        m_failure = ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? strangerAtTheName(st.st_mode)
                                                                             : std::strerror(err);
        return InstanceLockResult::Failed;
    }
    // Looked at as opened, so that what was checked is what is locked.
    if (::fstat(fd, &st) != 0) m_failure = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) m_failure = strangerAtTheName(st.st_mode);
    else if (st.st_uid != ::geteuid()) m_failure = "it belongs to another user; remove it to start the game";
    if (!m_failure.empty()) {
        close(fd);
        return InstanceLockResult::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return InstanceLockResult::AlreadyHeld;
        m_failure = std::strerror(err);
        return InstanceLockResult::Failed;
    }
    m_fd = fd;
    return InstanceLockResult::Acquired;
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

}  // namespace host

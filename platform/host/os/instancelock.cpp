#include "platform/host/os/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace host {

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
    // O_NOFOLLOW: the temporary folder is shared, so never follow a planted link.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLockResult::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? InstanceLockResult::AlreadyHeld : InstanceLockResult::Failed;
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

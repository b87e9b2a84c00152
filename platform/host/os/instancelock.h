// A named lock held by one process at a time; it goes away with the process.
#pragma once
#include <string>
#include <string_view>

namespace host {

enum class InstanceLockResult { Acquired, AlreadyHeld, Failed };

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The lock lives in $XDG_RUNTIME_DIR (else the temporary folder, per user), so a
    // test can give each run its own scope. Only a regular file of this user's is
    // taken as the lock: anything else at its name (a folder, a fifo, a symbolic
    // link, a file of another user) cannot tell one copy from another, so it
    // fails, as does a lock file that cannot be opened or locked; failure() then
    // says why.
    InstanceLockResult acquire(std::string_view name);
    void release();
    bool held() const { return m_fd >= 0; }
    // The lock file of the last acquire (held by this or another process).
    const std::string& path() const { return m_path; }
    // Why the last acquire failed.
    const std::string& failure() const { return m_failure; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_failure;
};

}  // namespace host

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
    // test can give each run its own scope.
    InstanceLockResult acquire(std::string_view name);
    void release();
    bool held() const { return m_fd >= 0; }
    // The lock file of the last acquire (held by this or another process).
    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace host

// A lock file held by one process at a time; it goes away with the process.
#pragma once
#include <string>
#include <string_view>

namespace host {

// Acquired: this process holds the lock. AlreadyHeld: another process does.
// Refused: something at the lock's name cannot serve as the lock, so no copy
// can tell whether another runs; failure() names it and how to clear it.
// Unavailable: the folder cannot hold a lock file at all (it cannot be made,
// it is read-only or full, its file system has no locks); nothing can be
// written there either, and failure() says why.
enum class InstanceLockResult { Acquired, AlreadyHeld, Refused, Unavailable };

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock file "<folder>/<name>.lock", making the folder when it is
    // missing. The lock belongs to what the folder holds, so every copy that
    // works on that folder meets the same lock, whatever else differs between
    // their sessions. Only a regular file of this user's is taken as the lock;
    // one that stands in a read-only folder is locked as it is.
    InstanceLockResult acquire(const std::string& folder, std::string_view name);
    void release();
    bool held() const { return m_fd >= 0; }
    // The lock file of the last acquire (held by this or another process).
    const std::string& path() const { return m_path; }
    // Why the last acquire was refused or unavailable.
    const std::string& failure() const { return m_failure; }

private:
    // Opens the lock file, creating it; on failure sets m_failure and returns
    // the result to give.
    InstanceLockResult open(int& fd);

    int m_fd = -1;
    std::string m_path;
    std::string m_failure;
};

}  // namespace host

#include "platform/host/os/savefile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int kSteps = static_cast<int>(SaveStep::count);
// -1: no failure injected; otherwise successful runs left before it fails.
std::atomic<int> failAfter[kSteps] = {-1, -1, -1, -1, -1, -1, -1, -1};
// The reason an injected failure gives, per step.
std::atomic<int> failError[kSteps] = {EIO, EIO, EIO, EIO, EIO, EIO, EIO, EIO};
std::atomic<SaveStepWatcher> watcher{nullptr};

// Announces a step and tells whether an injected failure hits it.
bool stepFails(SaveStep step) {
    if (SaveStepWatcher w = watcher.load()) w(step);
    std::atomic<int>& left = failAfter[static_cast<int>(step)];
    int n = left.load();
    while (n >= 0) {
        if (left.compare_exchange_weak(n, n - 1)) {
            if (n == 0) errno = failError[static_cast<int>(step)].load();
            return n == 0;
        }
    }
    return false;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string commitTempPath(const std::string& path) {
    std::string folder = folderOf(path);
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    return folder + "/." + name + ".tmp";
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a fifo";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a hard link";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device node";
    return "not a file";
}

}  // namespace

bool clearTempName(const std::string& path) {
    const std::string temp = commitTempPath(path);
    struct stat st;
    if (::lstat(temp.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        const int reason = errno;
        std::fprintf(stderr, "pelmar: cannot look at %s: %s\n", temp.c_str(), std::strerror(reason));
        errno = reason;
        return false;
    }
    // A regular file with one name is ours, left by a write that did not
    // finish. One with more names is also reachable elsewhere: someone made
    // that link, so its removal is told like any other stranger's.
    if (S_ISREG(st.st_mode) && st.st_nlink <= 1) {
        if (::unlink(temp.c_str()) == 0 || errno == ENOENT) return true;
        const int reason = errno;
        std::fprintf(stderr, "pelmar: cannot remove %s: %s\n", temp.c_str(), std::strerror(reason));
        errno = reason;
        return false;
    }
    // Unlinking a link removes the link itself: its target (or, for a hard
    // link, the file's other names) is never touched.
    const char* kind = kindOf(st.st_mode);
    const int removed = S_ISDIR(st.st_mode) ? ::rmdir(temp.c_str()) : ::unlink(temp.c_str());
    if (removed == 0 || errno == ENOENT) {
        std::fprintf(stderr, "pelmar: removed %s: %s stood at a save file's temporary name\n", temp.c_str(), kind);
        return true;
    }
    const int reason = errno;
    std::fprintf(stderr, "pelmar: cannot write %s: %s stands at its temporary name %s and could not be removed: %s\n",
                 path.c_str(), kind, temp.c_str(), std::strerror(reason));
    errno = reason;
    return false;
}

bool stageFile(const std::string& path, const void* data, size_t size) {
    std::string temp = commitTempPath(path);
    if (stepFails(SaveStep::openTemp)) return false;
    if (!clearTempName(path)) return false;
    // Made new and never followed: should anything appear at the name since it
    // was cleared, the open fails rather than write through it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto abandon = [&](bool closeIt) {
        const int reason = errno;  // the failed step's, for the caller's message
        if (closeIt) ::close(fd);
        ::unlink(temp.c_str());
        errno = reason;
        return false;
    };
    if (stepFails(SaveStep::write) || !writeAll(fd, data, size)) return abandon(true);
    if (stepFails(SaveStep::syncFile) || ::fsync(fd) != 0) return abandon(true);
    if (stepFails(SaveStep::closeFile)) return abandon(true);
    if (::close(fd) != 0) return abandon(false);
    return true;
}

namespace {

bool syncFolderOf(const std::string& path) {
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool synced = ::fsync(dir) == 0;
    const int reason = errno;
    ::close(dir);
    errno = reason;
    return synced;
}

// The second half of a commit: the staged temporary replaces `path`.
bool renameIntoPlace(const std::string& path) {
    std::string temp = commitTempPath(path);
    if (stepFails(SaveStep::rename) || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temp.c_str());
        errno = reason;
        return false;
    }
    // The rename is only durable once the folder is on disk as well. The new
    // file is in place by now, so a failure here is still reported.
    if (stepFails(SaveStep::syncFolder)) return false;
    return syncFolderOf(path);
}

// Copies the file at `from` to a new file at `to` (never over anything that
// stands there), flushed. 0 or errno; a partial copy is removed.
int copyToNewFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int reason = errno;
        ::close(in);
        return reason;
    }
    int err = 0;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (!writeAll(out, buffer, static_cast<size_t>(n))) {
            err = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (err == 0 && ::fsync(out) != 0) err = errno;
    ::close(in);
    if (::close(out) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(to.c_str());
    return err;
}

// Gives the file at `path` a second name, the first free one of
// "<path>.damaged", "<path>.damaged.2", ...; one that already is this file is
// taken again. `aside` gets the name (or the one tried, on a failure; "" when
// nothing stands at `path`). 0 or errno.
int giveSecondName(const std::string& path, std::string& aside) {
    aside.clear();
    struct stat old;
    if (::lstat(path.c_str(), &old) != 0) return errno == ENOENT ? 0 : errno;
    for (int n = 1; n < 1000; ++n) {
        aside = damagedAsideName(path, n);
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0) {
            if (st.st_dev == old.st_dev && st.st_ino == old.st_ino) return 0;
            continue;
        }
        if (errno != ENOENT) return errno;
        // An injected failure takes the same road as the system's.
        if (!stepFails(SaveStep::linkAside) && ::link(path.c_str(), aside.c_str()) == 0) return 0;
        const int err = errno;
        if (err == EEXIST) continue;  // taken since it was looked at
        // A file system without second names: the old bytes are copied.
        if (err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS) {
            const int copied = copyToNewFile(path, aside);
            if (copied == EEXIST) continue;
            return copied;
        }
        return err;
    }
    return EEXIST;
}

}  // namespace

std::string damagedAsideName(const std::string& path, int n) {
    return path + ".damaged" + (n <= 1 ? std::string() : "." + std::to_string(n));
}

bool commitFile(const std::string& path, const void* data, size_t size) {
    if (!stageFile(path, data, size)) return false;
    return renameIntoPlace(path);
}

bool commitFileKeepingOld(const std::string& path, const void* data, size_t size, std::string& aside) {
    aside.clear();
    if (!stageFile(path, data, size)) return false;
    auto abandon = [&](int reason) {
        ::unlink(commitTempPath(path).c_str());
        errno = reason;
        return false;
    };
    // The new file is whole before the old one is touched, and the old one has
    // its second name on disk before the rename takes the first.
    if (const int err = giveSecondName(path, aside)) return abandon(err);
    if (!aside.empty() && (stepFails(SaveStep::syncAside) || !syncFolderOf(path))) return abandon(errno);
    return renameIntoPlace(path);
}

void injectSaveFailure(SaveStep step, int skip, int error) {
    failError[static_cast<int>(step)].store(error);
    failAfter[static_cast<int>(step)].store(skip < 0 ? 0 : skip);
}

void clearSaveFailures() {
    for (auto& f : failAfter) f.store(-1);
}

void setSaveStepWatcher(SaveStepWatcher w) { watcher.store(w); }

}  // namespace host

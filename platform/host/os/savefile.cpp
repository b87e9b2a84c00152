#include "platform/host/os/savefile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int kSteps = static_cast<int>(SaveStep::count);
// -1: no failure injected; otherwise successful runs left before it fails.
std::atomic<int> failAfter[kSteps] = {-1, -1, -1, -1, -1, -1};
std::atomic<SaveStepWatcher> watcher{nullptr};

// Announces a step and tells whether an injected failure hits it.
bool stepFails(SaveStep step) {
    if (SaveStepWatcher w = watcher.load()) w(step);
    std::atomic<int>& left = failAfter[static_cast<int>(step)];
    int n = left.load();
    while (n >= 0) {
        if (left.compare_exchange_weak(n, n - 1)) {
            if (n == 0) errno = EIO;  // an injected failure reads as an input/output error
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

bool stageFile(const std::string& path, const void* data, size_t size) {
    std::string temp = commitTempPath(path);
    if (stepFails(SaveStep::openTemp)) return false;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

bool commitFile(const std::string& path, const void* data, size_t size) {
    if (!stageFile(path, data, size)) return false;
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
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool synced = ::fsync(dir) == 0;
    const int reason = errno;
    ::close(dir);
    errno = reason;
    return synced;
}

void injectSaveFailure(SaveStep step, int skip) { failAfter[static_cast<int>(step)].store(skip < 0 ? 0 : skip); }

void clearSaveFailures() {
    for (auto& f : failAfter) f.store(-1);
}

void setSaveStepWatcher(SaveStepWatcher w) { watcher.store(w); }

}  // namespace host

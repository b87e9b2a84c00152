#include "platform/host/online/setaside.h"

#include "platform/host/os/savefile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostonline {

namespace {

std::atomic<MoveStepHook> s_hook{nullptr};
std::atomic<int> s_step{0};

// The errno the test hook gives the next step, or 0.
int hookSays() {
    if (MoveStepHook hook = s_hook.load()) return hook(s_step.fetch_add(1));
    return 0;
}

std::string reason(int err) { return std::strerror(err); }

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// 0 when something stands at the name, ENOENT when nothing does, else errno.
int lookAt(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0 ? 0 : errno; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A second name, never over what stands at it (EEXIST then).
int addName(const std::string& from, const std::string& to) {
    if (int err = hookSays()) return err;
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int dropName(const std::string& path) {
    if (int err = hookSays()) return err;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// Renames, never over what stands at the new name (EEXIST then).
int renameNoReplace(const std::string& from, const std::string& to) {
    if (int err = hookSays()) return err;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: the name is looked at first.
    struct stat st;
    if (lookAt(to, st) != ENOENT) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The renames and removals in the folder, on disk.
int syncFolder(const std::string& folder) {
    if (int err = hookSays()) return err;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

void setMoveStepHook(MoveStepHook hook) {
    s_step.store(0);
    s_hook.store(hook);
}

int moveDatabase(const std::string& from, const std::string& to, std::string& detail) {
    detail.clear();
    struct stat st;
    std::vector<std::string> journals;
    for (const char* suffix : kJournalSuffixes) {
        const int err = lookAt(from + suffix, st);
        if (err == 0) journals.push_back(suffix);
        else if (err != ENOENT) {
            detail = "cannot look at " + from + suffix + ": " + reason(err);
            return err;
        }
    }
    if (int err = lookAt(from, st)) {
        detail = "cannot look at " + from + ": " + reason(err);
        return err;
    }
    // A folder (or anything else that cannot have a second name) moves in one step.
    const bool renamed = !S_ISREG(st.st_mode);

    std::vector<std::string> made;     // suffixes with a name at `to` ("" the database), in order
    std::vector<std::string> dropped;  // suffixes without their name at `from` any more, in order
    int failure = 0;
    auto failed = [&](int err, const std::string& what) {
        failure = err;
        detail = what + ": " + reason(err);
    };
    // Undoes every step made, the last first. An undo step that fails stops the
    // undo there, so that the files stay whole at one of the two places, and
    // detail says so.
    auto undo = [&] {
        std::string undoFailed;
        auto step = [&](int err, const std::string& what) {
            if (err && undoFailed.empty()) undoFailed = what + ": " + reason(err);
            return undoFailed.empty();
        };
        bool going = true;
        for (auto it = dropped.rbegin(); going && it != dropped.rend(); ++it)
            going = step(addName(to + *it, from + *it), "naming " + to + *it + " back as " + from + *it);
        if (going && !dropped.empty()) going = step(syncFolder(folderOf(from)), "syncing the folder " + folderOf(from));
        for (auto it = made.rbegin(); going && it != made.rend(); ++it) {
            if (it->empty() && renamed) going = step(renameNoReplace(to, from), "renaming " + to + " back to " + from);
            else going = step(dropName(to + *it), "removing the new name " + to + *it);
        }
        if (going) step(syncFolder(folderOf(from)), "syncing the folder " + folderOf(from));
        if (!undoFailed.empty()) detail += "; undoing the move failed too (" + undoFailed + ")";
        return failure;
    };

    // Every file gets its new name, the journals before the database.
    for (const std::string& suffix : journals) {
        if (int err = addName(from + suffix, to + suffix)) {
            failed(err, "cannot name " + from + suffix + " as " + to + suffix);
            return undo();
        }
        made.push_back(suffix);
    }
    if (int err = renamed ? renameNoReplace(from, to) : addName(from, to)) {
        failed(err, "cannot name " + from + " as " + to);
        return undo();
    }
    made.push_back("");
    if (int err = syncFolder(folderOf(to))) {
        failed(err, "cannot sync the folder " + folderOf(to));
        return undo();
    }
    // Then the old names go, the database before its journals.
    if (!renamed) {
        if (int err = dropName(from)) {
            failed(err, "cannot remove the old name " + from);
            return undo();
        }
        dropped.push_back("");
    }
    for (const std::string& suffix : journals) {
        if (int err = dropName(from + suffix)) {
            failed(err, "cannot remove the old name " + from + suffix);
            return undo();
        }
        dropped.push_back(suffix);
    }
    if (int err = syncFolder(folderOf(to))) {
        failed(err, "cannot sync the folder " + folderOf(to));
        return undo();
    }
    return 0;
}

bool setAside(const std::string& path, std::string& aside, std::string& why) {
    struct stat st;
    for (int n = 1; n < 1000; ++n) {
        aside = host::damagedAsideName(path, n);
        bool taken = lookAt(aside, st) != ENOENT;
        for (const char* suffix : kJournalSuffixes) taken = taken || lookAt(aside + suffix, st) != ENOENT;
        if (taken) continue;
        const int err = moveDatabase(path, aside, why);
        if (err == EEXIST) continue;  // taken since it was looked at
        return err == 0;
    }
    why = reason(EEXIST);
    aside = path + ".damaged.N";
    return false;
}

int removeFresh(const std::string& path) {
    int first = 0;
    for (const char* suffix : kJournalSuffixes)
        if (::unlink((path + suffix).c_str()) != 0 && errno != ENOENT && !first) first = errno;
    if (first) return first;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
    return 0;
}

bool settleCutShortMoves(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::string prefix = base + ".damaged";
    // The set-aside names in the folder, each once, without a journal's suffix.
    std::set<std::string> asides;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        for (const char* suffix : kJournalSuffixes) {
            const std::string s = suffix;
            if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
                name.resize(name.size() - s.size());
                break;
            }
        }
        asides.insert(folder + "/" + name);
    }
    bool ok = true;
    bool changed = false;
    auto drop = [&](const std::string& name, const std::string& kept) {
        if (int err = dropName(name)) {
            std::fprintf(stderr, "pelmar: cannot remove %s, a second name of %s left by a move cut short: %s\n",
                         name.c_str(), kept.c_str(), reason(err).c_str());
            ok = false;
            return;
        }
        changed = true;
        std::fprintf(stderr, "pelmar: removed %s, a second name of %s left by a move of the online database cut short\n",
                     name.c_str(), kept.c_str());
    };
    for (const std::string& aside : asides) {
        struct stat atAside, atPath;
        const bool asideThere = lookAt(aside, atAside) == 0;
        // Where the database stands, its files stay; their second names go.
        if (asideThere && lookAt(path, atPath) == 0 && sameFile(atAside, atPath)) drop(path, aside);
        for (const char* suffix : kJournalSuffixes) {
            if (lookAt(aside + suffix, atAside) != 0 || lookAt(path + suffix, atPath) != 0) continue;
            if (!sameFile(atAside, atPath)) continue;
            if (asideThere) drop(path + suffix, aside + suffix);
            else drop(aside + suffix, path + suffix);
        }
    }
    if (changed)
        if (int err = syncFolder(folder)) {
            std::fprintf(stderr, "pelmar: cannot sync the folder %s: %s\n", folder.c_str(), reason(err).c_str());
            ok = false;
        }
    return ok;
}

}  // namespace hostonline

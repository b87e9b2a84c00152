#include "platform/win/core/savedevice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/game.h"
#include "platform/host/os/savefile.h"
#include "platform/host/os/userinfo.h"

wsSaveDevice* wsSaveDevice::instance = nullptr;

namespace {

// Read faults of the test hooks: -1 none, else the good runs left before the
// fault; the fault's error (0 for a short read).
constexpr int kReadSteps = static_cast<int>(wsSaveDevice::ReadStep::count);
std::atomic<int> readFaultAfter[kReadSteps] = {-1, -1};
std::atomic<int> readFaultError[kReadSteps] = {EIO, EIO};
// The file name a fault is for (set while no read runs); empty for any file.
std::string readFaultFile[kReadSteps];

// Whether an injected fault hits this run of the step on the file at `path`;
// `error` its error.
bool readFaultHits(wsSaveDevice::ReadStep step, const std::string& path, int& error) {
    const std::string& only = readFaultFile[static_cast<int>(step)];
    if (!only.empty() && path.substr(path.find_last_of('/') + 1) != only) return false;
    std::atomic<int>& left = readFaultAfter[static_cast<int>(step)];
    int n = left.load();
    while (n >= 0) {
        if (left.compare_exchange_weak(n, n - 1)) {
            if (n != 0) return false;
            error = readFaultError[static_cast<int>(step)].load();
            return true;
        }
    }
    return false;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a fifo";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device node";
    return "not a file";
}

// The read faults the test switch names.
const struct {
    const char* name;
    int error;
} kFaultCauses[] = {{"EACCES", EACCES}, {"EPERM", EPERM},   {"EIO", EIO},       {"EISDIR", EISDIR},
                    {"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR},
                    {"ELOOP", ELOOP},   {"ENXIO", ENXIO},   {"short", 0}};

}  // namespace

void wsSaveDevice::injectReadFault(ReadStep step, int error, int skip, const char* file) {
    readFaultFile[static_cast<int>(step)] = file ? file : "";
    readFaultError[static_cast<int>(step)].store(error);
    readFaultAfter[static_cast<int>(step)].store(skip < 0 ? 0 : skip);
}

void wsSaveDevice::clearReadFaults() {
    for (auto& f : readFaultAfter) f.store(-1);
}

bool wsSaveDevice::injectReadFaultFromText(const char* text, std::string* error) {
    if (error) error->clear();
    if (!text || !*text) return false;
    // "<file>:<step>:<cause>[:<skip>]".
    std::vector<std::string> parts;
    for (const char* at = text;; ++at) {
        const char* end = std::strchr(at, ':');
        parts.emplace_back(at, end ? static_cast<size_t>(end - at) : std::strlen(at));
        if (!end) break;
        at = end;
    }
    if (parts.size() < 3 || parts.size() > 4 || !isPlainName(parts[0].c_str())) {
        if (error) *error = "the form is <file>:<open|read>:<cause>[:<skip>]";
        return false;
    }
    const std::string& file = parts[0];
    const std::string& stepName = parts[1];
    const std::string& cause = parts[2];
    const std::string skipText = parts.size() == 4 ? parts[3] : std::string();
    ReadStep step;
    if (stepName == "open") {
        step = ReadStep::open;
    } else if (stepName == "read") {
        step = ReadStep::read;
    } else {
        if (error) *error = "the step is \"open\" or \"read\"";
        return false;
    }
    int code = -1;
    for (const auto& c : kFaultCauses)
        if (cause == c.name) code = c.error;
    if (code < 0 || (code == 0 && step != ReadStep::read)) {
        if (error) *error = "unknown cause \"" + cause + "\"";
        return false;
    }
    int skip = 0;
    if (!skipText.empty()) {
        char* end = nullptr;
        const long value = std::strtol(skipText.c_str(), &end, 10);
        if (*end != 0 || value < 0 || value > 1000) {
            if (error) *error = "the count after the cause is a number of 0 to 1000";
            return false;
        }
        skip = static_cast<int>(value);
    }
    injectReadFault(step, code, skip, file.c_str());
    return true;
}

wsSaveDevice* wsSaveDevice::create() {
    if (!instance) {
        // The constructor stores the pointer.
        new (std::nothrow) wsSaveDevice();
        std::string error;
        const char* fault = std::getenv("PELMAR_SAVE_READ_FAULT");
        injectReadFaultFromText(fault, &error);
        if (!error.empty()) std::fprintf(stderr, "pelmar: PELMAR_SAVE_READ_FAULT ignored: %s\n", error.c_str());
    }
    return instance;
}

wsSaveDevice::wsSaveDevice() : elSingleton<elSaveDevice>(this) { instance = this; }

wsSaveDevice::~wsSaveDevice() {
    close();
    if (instance == this) instance = nullptr;
}

int32_t wsSaveDevice::resolveFolder() {
    std::string base;
    if (!host::queryAppDataFolder(base) || base.empty()) return errorNoDataFolder;
    if (base.back() != '/') base += '/';
    if (!folderName.empty()) {
        base += folderName;
    } else {
        // The brand folder holds one folder per game title.
        base += "Pelmar/";
        elGame* game = elGame::instance();
        base += game ? game->getTitle() : "Pelmar";
    }
    base += '/';
    folderPath = std::move(base);
    return 0;
}

int32_t wsSaveDevice::setFolderName(const char* name) {
    // A folder name that held separators or ".." could place saves anywhere.
    if (!isPlainName(name)) return errorBadFolderName;
    folderName = name;
    return resolveFolder();
}

bool wsSaveDevice::isPlainName(const char* name) {
    if (!name || !name[0]) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return !std::strchr(name, '/') && !std::strchr(name, '\\');
}

bool wsSaveDevice::fullPath(const char* name, std::string& path) const {
    if (!isPlainName(name) || folderPath.empty()) return false;
    path = folderPath;
    path += name;
    return true;
}

bool wsSaveDevice::settledPath(const char* name, std::string& path) {
    if (!fullPath(name, path)) return false;
    removeStaleTemp(path);
    return true;
}

std::FILE* wsSaveDevice::openRegular(const std::string& source, const std::string& path, std::string& reason,
                                     int& error) {
    error = 0;
    if (readFaultHits(ReadStep::open, path, error)) {
        reason = path + ": " + std::strerror(error);
        return nullptr;
    }
    // Never waits: a fifo opened for reading would hold the game until a
    // writer came, deaf to a close request.
    const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        reason = path + ": " + std::strerror(error);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        reason = path + ": " + std::strerror(error);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        // Only a regular file holds a profile; a folder says so in the
        // system's words, anything else by its kind.
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        reason = path + (S_ISDIR(st.st_mode) ? ": " + std::string(std::strerror(EISDIR))
                                             : std::string(": not a regular file but ") + kindOf(st.st_mode));
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        error = errno;
        reason = path + ": " + std::strerror(error);
        ::close(fd);
    }
    return f;
}

elSaveFileState wsSaveDevice::lookUp(const char* name, std::string* reason) {
    if (reason) reason->clear();
    std::string path;
    // Nothing can stand at a name the device refuses.
    if (!settledPath(name, path)) return elSaveFileState::absent;
    const std::string source = madeFiles.count(path) ? host::commitTempPath(path) : path;
    std::string why;
    int error = 0;
    std::FILE* f = openRegular(source, path, why, error);
    if (!f) {
        // Only "not found" is absent (nothing at the name, or a file where a
        // folder of its path should be, so nothing can stand there): anything
        // that stands there is the player's and may hold a profile.
        if (error == ENOENT || error == ENOTDIR) return elSaveFileState::absent;
        if (reason) *reason = why;
        return elSaveFileState::unreadable;
    }
    // Read whole: an input/output error or fewer bytes than its size show
    // here, not only on open.
    struct stat st;
    const uint64_t size = ::fstat(::fileno(f), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    std::vector<uint8_t> piece(64 * 1024);
    uint64_t total = 0;
    for (;;) {
        size_t got = std::fread(piece.data(), 1, piece.size(), f);
        if (readFaultHits(ReadStep::read, path, error)) {
            if (error != 0) {
                errno = error;
                std::fclose(f);
                if (reason) *reason = path + ": " + std::strerror(error);
                return elSaveFileState::unreadable;
            }
            got /= 2;
        }
        if (std::ferror(f)) {
            error = errno != 0 ? errno : EIO;
            std::fclose(f);
            if (reason) *reason = path + ": " + std::strerror(error);
            return elSaveFileState::unreadable;
        }
        total += got;
        if (got < piece.size()) break;
    }
    std::fclose(f);
    if (total < size) {
        if (reason)
            *reason = path + ": only " + std::to_string(total) + " of its " + std::to_string(size) + " bytes could be read";
        return elSaveFileState::unreadable;
    }
    return elSaveFileState::readable;
}

bool wsSaveDevice::exists(const char* name) { return lookUp(name, nullptr) == elSaveFileState::readable; }

bool wsSaveDevice::keepAsideOnReplace(const char* name) {
    std::string path;
    if (!fullPath(name, path)) return false;
    keepAside.insert(path);
    return true;
}

void wsSaveDevice::noteFailure(const std::string& path, int error) {
    lastFailure = path + ": " + std::strerror(error != 0 ? error : EIO);
}

void wsSaveDevice::noteRefusedName(const char* name) {
    if (folderPath.empty())
        lastFailure = "no save folder is known";
    else
        lastFailure = std::string(name ? name : "(no name)") + ": not a plain file name";
}

bool wsSaveDevice::create(const char* name, uint32_t size) {
    // The failure told is always this write's, never one from before.
    lastFailure.clear();
    std::string path;
    if (!settledPath(name, path)) {
        noteRefusedName(name);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folderPath, ec);
    if (ec) {
        noteFailure(folderPath, ec.value());
        return false;
    }
    if (size > maxWritableSize) {
        noteFailure(path, EFBIG);
        return false;
    }
    // Made as the temporary only: the name keeps what stands there (or
    // nothing) until the first commit replaces it with the whole new file.
    std::vector<uint8_t> zeros(size, 0);
    errno = 0;
    if (host::stageFile(path, zeros.data(), zeros.size())) {
        madeFiles.insert(path);
        return true;
    }
    noteFailure(path, errno);
    dropMadeFile(path);
    return false;
}

void wsSaveDevice::dropMadeFile(const std::string& path) {
    if (madeFiles.erase(path) == 0) return;
    std::error_code ec;
    std::filesystem::remove(host::commitTempPath(path), ec);
}

bool wsSaveDevice::open(const char* name, int32_t mode) {
    bool forWriting = mode == modeReadWrite || mode == modeReadWriteAlt;
    if (mode != modeRead && !forWriting) return false;
    // The failure told is always this open's, never one from before.
    lastFailure.clear();
    std::string path;
    if (!settledPath(name, path)) {
        noteRefusedName(name);
        return false;
    }
    // One file at a time: a file left open by a caller is closed, never leaked.
    close();
    lastFailure.clear();
    const std::string source = madeFiles.count(path) ? host::commitTempPath(path) : path;
    std::string why;
    int error = 0;
    std::FILE* f = openRegular(source, path, why, error);
    if (!f) {
        lastFailure = why;
        return false;
    }
    if (!forWriting) {
        readPath = path;
        file = f;
        openMode = mode;
        return true;
    }
    // Writing works on a copy of the whole file; `close` commits it.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long end = ok ? std::ftell(f) : -1;
    ok = end >= 0 && static_cast<unsigned long>(end) <= maxWritableSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        copy.assign(static_cast<size_t>(end), 0);
        ok = copy.empty() || std::fread(copy.data(), 1, copy.size(), f) == copy.size();
    }
    const int reason = errno;
    std::fclose(f);
    if (!ok) {
        copy.clear();
        if (end >= 0 && static_cast<unsigned long>(end) > maxWritableSize)
            noteFailure(path, EFBIG);
        else
            noteFailure(path, reason);
        return false;
    }
    copyPath = std::move(path);
    copyChanged = false;
    copyWriteFailed = false;
    openMode = mode;
    return true;
}

std::string wsSaveDevice::symbolicLinkTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::string();
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(path, ec).string();
    return ec || target.empty() ? std::string("(a target that cannot be read)") : target;
}

bool wsSaveDevice::close() {
    bool ok = true;
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (openMode == modeReadWrite || openMode == modeReadWriteAlt) {
        if (copyWriteFailed) {
            // A refused write leaves the name as it was, for this run too: a
            // file made for this write is forgotten with its temporary, so
            // what stands on disk (or nothing) answers from now on.
            ok = false;
            lastFailure = copyPath + ": a write past the end of the file was refused";
            dropMadeFile(copyPath);
        } else if (copyChanged) {
            // Only a written file reaches its name; a made file closed without
            // a write stays the temporary it was.
            const std::string linkTarget = symbolicLinkTarget(copyPath);
            errno = 0;
            if (keepAside.count(copyPath)) {
                // A damaged file is not thrown away: the commit gives it a
                // name of its own before the new file takes its place.
                std::string aside;
                ok = host::commitFileKeepingOld(copyPath, copy.data(), copy.size(), aside);
                if (ok) {
                    keepAside.erase(copyPath);
                    if (!aside.empty())
                        std::fprintf(stderr, "pelmar: the damaged save %s is kept as %s; a new one takes its place\n",
                                     copyPath.c_str(), aside.c_str());
                } else if (!aside.empty()) {
                    const int reason = errno;
                    lastFailure = copyPath + ": the damaged file could not be kept as " + aside + ": " +
                                  std::strerror(reason != 0 ? reason : EIO);
                }
                if (!ok && aside.empty()) noteFailure(copyPath, errno);
            } else {
                ok = host::commitFile(copyPath, copy.data(), copy.size());
                if (!ok) noteFailure(copyPath, errno);
            }
            // The commit replaces a link at the name by the file itself: the
            // player who pointed it elsewhere is told once, as it happens.
            if (ok && !linkTarget.empty())
                std::fprintf(stderr,
                             "pelmar: %s was a symbolic link to %s; a save is never written through a link, so the "
                             "file is now written in the save folder and %s is no longer updated\n",
                             copyPath.c_str(), linkTarget.c_str(), linkTarget.c_str());
            // Committed, or lost with the failed commit's temporary: either
            // way the name now holds the file, new or as it was.
            dropMadeFile(copyPath);
        }
        copy.clear();
        copy.shrink_to_fit();
        copyPath.clear();
        copyChanged = copyWriteFailed = false;
    }
    openMode = 0;
    return ok;
}

void wsSaveDevice::removeStaleTemp(const std::string& path) {
    if (!tempsChecked.insert(path).second) return;
    const std::string temp = host::commitTempPath(path);
    // Looked at, never followed: a link there is removed itself (with its own
    // message), its target is left alone.
    struct stat st;
    if (::lstat(temp.c_str(), &st) != 0) {
        // Not there is the usual case. Anything else (no right to look, a
        // name too long) would fail the file's first write: told now.
        if (errno != ENOENT)
            std::fprintf(stderr, "pelmar: cannot look at %s: %s\n", temp.c_str(), std::strerror(errno));
        return;
    }
    // A file of ours has this one name; clearTempName tells of anything else.
    const bool ours = S_ISREG(st.st_mode) && st.st_nlink <= 1;
    if (host::clearTempName(path) && ours)
        std::fprintf(stderr, "pelmar: removed %s, left unfinished by an earlier run\n", temp.c_str());
}

uint32_t wsSaveDevice::getSize() {
    if (openMode == modeReadWrite || openMode == modeReadWriteAlt) return static_cast<uint32_t>(copy.size());
    if (!file) return 0;
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < 0) return 0;
    if (static_cast<unsigned long>(end) > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(end);
}

bool wsSaveDevice::remove(const char* name) {
    std::string path;
    if (!settledPath(name, path)) return false;
    const bool made = madeFiles.count(path) != 0;
    dropMadeFile(path);
    return std::remove(path.c_str()) == 0 || made;
}

bool wsSaveDevice::read(uint32_t offset, void* buffer, uint32_t length, uint32_t& bytesRead) {
    bytesRead = 0;
    if (!buffer && length) return false;
    if (openMode == modeReadWrite || openMode == modeReadWriteAlt) {
        if (offset > copy.size()) return true;
        size_t n = std::min<size_t>(length, copy.size() - offset);
        if (n) std::memcpy(buffer, copy.data() + offset, n);
        bytesRead = static_cast<uint32_t>(n);
        return true;
    }
    if (!file) return false;
    std::clearerr(file);
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
        lastFailure = readPath + ": " + std::string(std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    errno = 0;
    size_t got = length ? std::fread(buffer, 1, length, file) : 0;
    int error = 0;
    if (readFaultHits(ReadStep::read, readPath, error)) {
        if (error != 0) {
            lastFailure = readPath + ": " + std::string(std::strerror(error));
            return false;
        }
        got /= 2;
    }
    bytesRead = static_cast<uint32_t>(got);
    if (std::ferror(file) == 0) return true;
    lastFailure = readPath + ": " + std::string(std::strerror(errno != 0 ? errno : EIO));
    return false;
}

bool wsSaveDevice::write(uint32_t offset, const void* data, uint32_t length) {
    if (openMode != modeReadWrite && openMode != modeReadWriteAlt) return false;
    // 64-bit sum: an offset near 4 GB must not wrap past the size check.
    if ((!data && length) || static_cast<uint64_t>(offset) + length > copy.size()) {
        copyWriteFailed = true;
        return false;
    }
    if (length) std::memcpy(copy.data() + offset, data, length);
    copyChanged = true;
    return true;
}

#include "platform/win/core/savedevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include <sys/stat.h>

#include "engine/core/game.h"
#include "platform/host/os/savefile.h"
#include "platform/host/os/userinfo.h"

wsSaveDevice* wsSaveDevice::instance = nullptr;

wsSaveDevice* wsSaveDevice::create() {
    if (!instance) {
        // The constructor stores the pointer.
        new (std::nothrow) wsSaveDevice();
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

bool wsSaveDevice::exists(const char* name) {
    std::string path;
    if (!settledPath(name, path)) return false;
    if (madeFiles.count(path)) path = host::commitTempPath(path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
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
    // The failure told is always this write's, never one from before.
    if (forWriting) lastFailure.clear();
    std::string path;
    if (!settledPath(name, path)) {
        if (forWriting) noteRefusedName(name);
        return false;
    }
    // One file at a time: a file left open by a caller is closed, never leaked.
    close();
    if (forWriting) lastFailure.clear();
    const std::string source = madeFiles.count(path) ? host::commitTempPath(path) : path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) {
        if (forWriting) {
            if (ec)
                noteFailure(path, ec.value());
            else
                lastFailure = path + (std::filesystem::exists(source, ec) ? ": not a regular file" : ": not found");
        }
        return false;
    }
    std::FILE* f = std::fopen(source.c_str(), "rb");
    if (!f) {
        if (forWriting) noteFailure(path, errno);
        return false;
    }
    if (!forWriting) {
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
            errno = 0;
            ok = host::commitFile(copyPath, copy.data(), copy.size());
            if (!ok) noteFailure(copyPath, errno);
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
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    size_t got = length ? std::fread(buffer, 1, length, file) : 0;
    bytesRead = static_cast<uint32_t>(got);
    return std::ferror(file) == 0;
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

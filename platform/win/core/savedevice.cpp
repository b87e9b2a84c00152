#include "platform/win/core/savedevice.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "engine/core/game.h"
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

bool wsSaveDevice::fullPath(const char* name, std::string& path) const {
    if (!name || !name[0] || folderPath.empty()) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    path = folderPath;
    path += name;
    return true;
}

bool wsSaveDevice::exists(const char* name) {
    std::string path;
    if (!fullPath(name, path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool wsSaveDevice::create(const char* name, uint32_t size) {
    std::string path;
    if (!fullPath(name, path)) return false;
    std::error_code ec;
    std::filesystem::create_directories(folderPath, ec);
    if (ec) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    static const char zeros[4096] = {};
    bool ok = true;
    for (uint32_t left = size; left > 0 && ok;) {
        size_t block = left < sizeof(zeros) ? left : sizeof(zeros);
        ok = std::fwrite(zeros, 1, block, f) == block;
        left -= static_cast<uint32_t>(block);
    }
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

bool wsSaveDevice::open(const char* name, int32_t mode) {
    const char* how = nullptr;
    if (mode == modeRead) how = "rb";
    else if (mode == modeReadWrite || mode == modeReadWriteAlt) how = "r+b";
    if (!how) return false;
    std::string path;
    if (!fullPath(name, path)) return false;
    // One file at a time: a file left open by a caller is closed, never leaked.
    close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    file = std::fopen(path.c_str(), how);
    if (!file) return false;
    openMode = mode;
    return true;
}

bool wsSaveDevice::close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    openMode = 0;
    return true;
}

uint32_t wsSaveDevice::getSize() {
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
    if (!fullPath(name, path)) return false;
    return std::remove(path.c_str()) == 0;
}

bool wsSaveDevice::read(uint32_t offset, void* buffer, uint32_t length, uint32_t& bytesRead) {
    bytesRead = 0;
    if (!file || (!buffer && length)) return false;
    std::clearerr(file);
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    size_t got = length ? std::fread(buffer, 1, length, file) : 0;
    bytesRead = static_cast<uint32_t>(got);
    return std::ferror(file) == 0;
}

bool wsSaveDevice::write(uint32_t offset, const void* data, uint32_t length) {
    if (!file || (!data && length)) return false;
    // 64-bit sum: an offset near 4 GB must not wrap past the size check.
    if (static_cast<uint64_t>(offset) + length > getSize()) return false;
    std::clearerr(file);
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    size_t put = length ? std::fwrite(data, 1, length, file) : 0;
    if (std::fflush(file) != 0) return false;
    return put == length;
}

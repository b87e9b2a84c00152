/*
 * Thin wrappers around the engine's file manager singleton, each returning a failure value when no
 * manager exists.
 */
#include "engine/physics/files/readfile.h"

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"

// Sizes of 2^31 or more are refused because the read reports its count as int32_t. The file is
// closed on every path after opening, and out is left empty on failure.
bool physReadWholeFile(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    elFileManager* fm = elSingleton<elFileManager>::instance();
    if (!fm) return false;
    elSSP<elFile> file = fm->open(path, 1);
    if (!file || !file->isOpen()) return false;
    const uint32_t size = file->size();
    if (size == 0 || size >= 0x80000000u) {
        file->close();
        return false;
    }
    out.resize(size);
    const int32_t got = file->read(out.data(), size);
    file->close();
    if (got < 0 || uint32_t(got) != size) {
        out.clear();
        return false;
    }
    return true;
}

bool physFileExists(const char* path) {
    elFileManager* fm = elSingleton<elFileManager>::instance();
    return fm && fm->exists(path);
}

int32_t physFileSize(const char* path) {
    elFileManager* fm = elSingleton<elFileManager>::instance();
    return fm ? fm->fileSize(path) : -1;
}

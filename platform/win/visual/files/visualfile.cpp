/*
 * Shared helpers for the visual readers: ASCII case-insensitive name compares, a check that a name
 * from data may become part of a path, and whole-file reads through the engine's file manager.
 * Reads refuse bad sizes before allocating, and every failure is reported as one stderr line.
 */
#include "platform/win/visual/files/visualfile.h"

#include <cstdio>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"

namespace {
// Only A-Z are folded; every other byte compares exactly, whatever the locale.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
}  // namespace

// Stops at the first difference; reaching a's terminator after equal bytes means b ended there
// too.
bool wsNameEquals(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
        if (*a == '\0') return true;
    }
}

// Matches only when b has exactly aLength characters, so "Foo_FB" with aLength 3 equals "foo" but
// not "food".
bool wsNameEquals(const char* a, size_t aLength, const char* b) {
    if (!a || !b) return false;
    for (size_t i = 0; i < aLength; ++i, ++b)
        if (*b == '\0' || lowerAscii(a[i]) != lowerAscii(*b)) return false;
    return *b == '\0';
}

bool wsIsSafeResourceName(const char* name, size_t maxLength) {
    if (!name || !name[0]) return false;
    const size_t n = std::strlen(name);
    if (n > maxLength) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    size_t elementStart = 0;
    // Running up to i == n lets the terminator close the last element, so a trailing ".." is
    // caught; "a/../b" fails while "a/.../b" passes.
    for (size_t i = 0; i <= n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (i < n && (c < 0x20 || c == 0x7F || c == ':')) return false;
        if (i == n || c == '/' || c == '\\') {
            if (i - elementStart == 2 && name[elementStart] == '.' && name[elementStart + 1] == '.') return false;
            elementStart = i + 1;
        }
    }
    return true;
}

bool wsVisualFileExists(const std::string& path) {
    elFileManager* fm = elSingleton<elFileManager>::instance();
    return fm && fm->exists(path.c_str());
}

bool wsReadVisualFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = what;
        return false;
    };
    elFileManager* fm = elSingleton<elFileManager>::instance();
    if (!fm) return fail("no file manager");
    elSSP<elFile> file = fm->open(path.c_str(), 1);
    if (!file || !file->isOpen()) return fail("file not found");
    const uint32_t size = file->size();
    // Zero and the all-ones size are both refused.
    if (size == 0 || size == 0xFFFFFFFFu) {
        file->close();
        return fail("empty file");
    }
    if (size > kMaxVisualFileBytes) {
        file->close();
        return fail("file too large");
    }
    // The cap was checked first, so this allocates at most kMaxVisualFileBytes.
    out.resize(size);
    const int32_t got = file->read(out.data(), size);
    file->close();
    if (got < 0 || static_cast<uint32_t>(got) != size) {
        // Cleared so a failed read leaves no partial data behind.
        out.clear();
        return fail("short read");
    }
    return true;
}

void wsReportVisualError(const std::string& path, const std::string& what) {
    // Path and message are passed as arguments to "%s", never as the format itself.
    std::fprintf(stderr, "\"%s\" not loaded: %s\n", path.c_str(), what.c_str());
}

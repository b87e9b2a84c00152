/*
 * Checks a name taken from a scene file before it becomes part of a data path. The path is then
 * formatted only when the name passes and the result fits the buffer. Both refusals print a
 * message to stderr and return false, leaving buf empty.
 */
#include "game/level/factories/scenepath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool gaSceneNameIsSafe(const char* name, const char* what) {
    if (!name) return false;
    const char* reason = nullptr;
    if (name[0] == '/' || name[0] == '\\') reason = "an absolute path";
    else if (std::strchr(name, ':')) reason = "a drive or host prefix";
    else {
        const char* segment = name;
        // Walks up to the terminating NUL, closing a segment at each slash or backslash. "a/../b"
        // is refused when the second separator closes the two-character ".." segment; "..." and
        // "..a" pass.
        for (const char* p = name;; ++p) {
            if (*p == '/' || *p == '\\' || *p == '\0') {
                if (p - segment == 2 && segment[0] == '.' && segment[1] == '.') {
                    reason = "a \"..\" segment";
                    break;
                }
                if (*p == '\0') break;
                segment = p + 1;
            }
        }
    }
    if (!reason) return true;
    std::fprintf(stderr, "pelmar: %s \"%s\" refused: it holds %s\n", what ? what : "name", name, reason);
    return false;
}

bool gaFormatScenePath(char* buf, size_t size, const char* what, const char* name, const char* format, ...) {
    if (!buf || size == 0) return false;
    buf[0] = '\0';
    if (!gaSceneNameIsSafe(name, what)) return false;
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(buf, size, format, args);
    va_end(args);
    // vsnprintf returns the full length wanted. With size 8, an eight-character path needs 8,
    // which is not less than 8, so it is refused rather than cut.
    if (needed < 0 || static_cast<size_t>(needed) >= size) {
        std::fprintf(stderr, "pelmar: %s \"%s\" refused: its path is longer than %zu characters\n",
                     what ? what : "name", name, size - 1);
        buf[0] = '\0';
        return false;
    }
    return true;
}

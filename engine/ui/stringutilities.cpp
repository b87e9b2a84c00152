#include "engine/ui/stringutilities.h"

#include <cstdarg>
#include <cstdio>

int32_t indexOfText(const char*, const char*) { return -1; }
char copyStringTruncated(char* dst, const char* src, size_t size) {
    if (size) dst[0] = 0;
    return 0;
}
char* formatStringTerminated(char* buffer, size_t size, const char* format, ...) {
    if (!size) return buffer;
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = 0;
    return buffer;
}
void applyDecimalComma(char*) {}
void formatRaceTime(char* buffer, float) { buffer[0] = 0; }
void formatTime(char* out, size_t size, float, bool, bool) {
    if (size) out[0] = 0;
}
void formatGroupedInteger(char* out, size_t size, int32_t) {
    if (size) out[0] = 0;
}

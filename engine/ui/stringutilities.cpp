/*
 * Helpers for 8-bit C strings: bounded copying and printf-style formatting into fixed buffers,
 * plus the number and time texts of the interface. applyDecimalComma reads the current language
 * from the string manager's instance, so formatTime's separator follows the language currently
 * set. Without a manager the point stays.
 */
#include "engine/ui/stringutilities.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/math/rounding.h"
#include "engine/ui/stringmanager.h"

int32_t indexOfText(const char* text, const char* pattern) {
    // An empty pattern gives -1, where strstr would report a match at 0.
    if (!text || !pattern || !*text || !*pattern) return -1;
    const char* found = std::strstr(text, pattern);
    return found ? static_cast<int32_t>(found - text) : -1;
}

// Example: "abc" into size 3 copies "ab", writes the 0 and returns 'c'.
char copyStringTruncated(char* dst, const char* src, size_t size) {
    if (!src) src = "";
    // With size 0 nothing is written, not even a 0.
    if (size == 0) return src[0];
    size_t i = 0;
    for (; i + 1 < size && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return src[i];
}

char* formatStringTerminated(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return buffer;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // Forces the terminator whatever vsnprintf wrote.
    buffer[size - 1] = 0;
    return buffer;
}

void applyDecimalComma(char* text) {
    const elStringManager* strings = elStringManager::instance();
    if (!text || !strings) return;
    // Only these five languages turn points into commas; any other current language leaves the
    // text as it is.
    switch (strings->getCurrentLanguage()) {
    case kLanguageFr:
    case kLanguageIt:
    case kLanguageDe:
    case kLanguageEs:
    case kLanguageNl:
        for (char* p = text; *p; ++p)
            if (*p == '.') *p = ',';
        break;
    default: break;
    }
}

// Example: 125.37 s at 100 steps, if truncToSteps gives 12537, splits into 125 whole seconds, 2
// minutes, 5 seconds and a fraction of 37.
elTimeSplit splitTime(float seconds, int32_t stepsPerSecond) {
    const int64_t steps = truncToSteps(seconds, stepsPerSecond);
    elTimeSplit split;
    split.wholeSeconds = steps / stepsPerSecond;
    split.minutes = std::clamp<long long>(split.wholeSeconds / 60, INT32_MIN, INT32_MAX);
    split.seconds = split.wholeSeconds % 60;
    split.fraction = steps % stepsPerSecond;
    return split;
}

void formatRaceTime(char* buffer, float seconds) {
    constexpr float kLargest = 5999.99f;  // 5999.990234375 in single precision: reads 99:59:99
    // The negated test also sends NaN to 0.
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (seconds > kLargest) seconds = kLargest;
    const elTimeSplit t = splitTime(seconds, 100);
    formatStringTerminated(buffer, 32, "%lld:%02lld:%02lld", t.minutes, t.seconds, t.fraction);
}

void formatTime(char* out, size_t size, float seconds, bool tenths, bool hundredths) {
    char minutes[16];
    char wholeSeconds[16];
    char fraction[16];
    // Hundredths take precedence over tenths; with neither, one step per second leaves no
    // fraction.
    const elTimeSplit t = splitTime(seconds, hundredths ? 100 : tenths ? 10 : 1);
    formatStringTerminated(minutes, sizeof(minutes), "%02lld", t.minutes);
    formatStringTerminated(wholeSeconds, sizeof(wholeSeconds), "%02lld", t.seconds);
    if (hundredths)
        formatStringTerminated(fraction, sizeof(fraction), "%02lld", t.fraction);
    else if (tenths)
        formatStringTerminated(fraction, sizeof(fraction), "%lld", t.fraction);
    else
        fraction[0] = 0;
    // Kept as is: without a fraction the text still ends in the point.
    formatStringTerminated(out, size, "%s:%s.%s", minutes, wholeSeconds, fraction);
    applyDecimalComma(out);
}

// Example: -1234567 prints as "-1234567"; the sign is copied, the seven digits get commas before
// the 2nd and 5th, giving "-1,234,567".
void formatGroupedInteger(char* out, size_t size, int32_t value) {
    // The magnitude test avoids negating the value, which INT_MIN would overflow.
    if (value > -1000 && value < 1000) {
        formatStringTerminated(out, size, "%d", value);
        return;
    }
    char digits[16];
    formatStringTerminated(digits, sizeof(digits), "%d", value);
    // At most eleven characters plus three commas, well inside 24.
    char grouped[24];
    size_t n = 0;
    const char* p = digits;
    if (*p == '-') grouped[n++] = *p++;
    const size_t count = std::strlen(p);
    for (size_t i = 0; i < count; ++i) {
        // Kept as is: ',' in every language.
        if (i > 0 && (count - i) % 3 == 0) grouped[n++] = ',';
        grouped[n++] = p[i];
    }
    grouped[n] = 0;
    formatStringTerminated(out, size, "%s", grouped);
}

/*
 * Reads the slow-load test switch from the environment once and keeps the parsed delay for the
 * rest of the process; a bad value is reported on stderr and counts as no delay.
 */
#include "platform/host/os/slowloads.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace host {

uint32_t parseSlowLoads(const char* value, const char** error) {
    if (error) *error = nullptr;
    if (!value || !*value) return 0;
    errno = 0;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    // For example "250" gives 250, while "20ms", "-5" or "1500" give 0 with the reason set.
    if (errno != 0 || end == value || *end != '\0' || ms < 0 || ms > 1000) {
        if (error) *error = "not a whole number of milliseconds in 0..1000";
        return 0;
    }
    return static_cast<uint32_t>(ms);
}

uint32_t slowLoadsMilliseconds() {
    static const uint32_t value = [] {
        const char* error = nullptr;
        const uint32_t parsed = parseSlowLoads(std::getenv("PELMAR_SLOW_LOADS"), &error);
        if (error) std::fprintf(stderr, "pelmar: PELMAR_SLOW_LOADS ignored: %s\n", error);
        return parsed;
    }();
    return value;
}

}  // namespace host

// A profile file with some fields changed: the file's table sizes are found
// as the harness finds them (the item count from the progression chunk's
// leading item pairs, the event count whose layout fits and checks good), its
// fields are read back and written again with the given values over them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/savewriter.h"

namespace e2e {

// The item count a profile was written with: a first start begins the
// progression chunk with one (locked, not shown) pair per item.
inline uint32_t itemCountOf(const std::vector<uint8_t>& file) {
    auto bit = [&](size_t index) { return index / 8 < file.size() ? (file[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    uint32_t items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    return items;
}

// "name value" lines of a profile of `items` items: of the event counts whose
// layout has the file's size, the first whose four check values hold (set in
// `events`); empty when none fits.
inline std::string dumpProfile(const std::vector<uint8_t>& file, uint32_t items, uint32_t& events) {
    for (events = 0; events < 2000; ++events) {
        if (savewriter::layoutFor(items, events).fileSize != file.size()) continue;
        const std::string dump = savewriter::dumpFile(file, items, events);
        if (dump.find(".check bad") == std::string::npos) return dump;
    }
    return std::string();
}

// The value of one field in a dump; all ones when the dump lacks it.
inline uint32_t fieldOf(const std::string& dump, const std::string& name) {
    const size_t at = ("\n" + dump).find("\n" + name + " ");
    if (at == std::string::npos) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(std::strtoul(dump.c_str() + at + name.size() + 1, nullptr, 10));
}

// Empty when the file's sizes cannot be found or the profile cannot be written.
inline std::vector<uint8_t> withProfileValues(const std::vector<uint8_t>& file,
                                              const std::map<std::string, uint32_t>& values) {
    const uint32_t items = itemCountOf(file);
    uint32_t events = 0;
    const std::string dump = dumpProfile(file, items, events);
    if (dump.empty()) return {};
    savewriter::Profile profile;
    profile.itemCount = items;
    profile.eventCount = events;
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find('\n', at);
        if (end == std::string::npos) end = dump.size();
        const std::string line = dump.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.rfind("size ", 0) == 0) continue;
        const std::string name = line.substr(0, space);
        const uint32_t number = static_cast<uint32_t>(std::strtoul(line.c_str() + space + 1, nullptr, 10));
        const size_t dot = name.find('.');
        const std::string chunk = name.substr(0, dot), field = name.substr(dot + 1);
        if (field == "check") continue;
        if (field == "version") {
            const char* const kChunks[4] = {"settings", "progression", "statistics", "highscores"};
            for (int c = 0; c < 4; ++c)
                if (chunk == kChunks[c]) profile.version[c] = number;
            continue;
        }
        profile.values[name] = number;
    }
    for (const auto& [name, value] : values) profile.values[name] = value;
    std::vector<uint8_t> out;
    std::string error;
    if (savewriter::encodeFile(profile, out, &error) && out.size() == file.size()) return out;
    std::fprintf(stderr, "the profile could not be written again: %s\n", error.c_str());
    return {};
}

}  // namespace e2e

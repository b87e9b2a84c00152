/*
 * Holds the process-wide fault switches and fills them from a comma-separated word list, such as
 * the one in the environment. parseFaults resets the switches first, trims spaces around each
 * word, and counts words it does not know instead of failing on them.
 */
#include "platform/host/online/faults.h"

#include <charconv>
#include <cstdlib>

namespace hostonline {

Faults& faults() {
    static Faults s_faults;
    return s_faults;
}

int parseFaults(std::string_view text, Faults& out) {
    // Starting from defaults turns off every switch the text does not name, even one set before.
    out = Faults{};
    int unknown = 0;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view word = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        // Empty words, as from ",," or a trailing comma, are skipped and not counted.
        if (word.empty()) continue;
        if (word == "no-client") out.clientCannotStart = true;
        else if (word == "no-interfaces") out.interfacesAbsent = true;
        else if (word == "refuse-stats") out.requestRefused = true;
        else if (word == "stats-not-ok") out.noticeNotOk = true;
        else if (word == "other-game") out.otherGameId = true;
        else if (word == "no-board") out.boardMissing = true;
        else if (word == "refuse-upload") out.uploadRefused = true;
        else if (word == "io") out.ioFailure = true;
        else if (word.starts_with("store-fail=")) {
            // Eleven is the length of "store-fail="; for "store-fail=3" the count text is "3".
            std::string_view count = word.substr(11);
            int32_t k = 0;
            auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), k);
            // An empty, negative or trailing-junk count such as "3x" is counted as unknown and
            // leaves storeFailures at zero.
            if (ec != std::errc{} || end != count.data() + count.size() || k < 0) ++unknown;
            else out.storeFailures = k;
        } else {
            ++unknown;
        }
    }
    return unknown;
}

void loadFaultsFromEnvironment() {
    // When the variable is unset the switches stay as they are; the unknown-word count is dropped.
    if (const char* text = std::getenv("PELMAR_ONLINE_FAULTS")) parseFaults(text, faults());
}

}  // namespace hostonline

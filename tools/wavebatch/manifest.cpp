/*
 * Turns manifest text into wave-batch entries one line at a time. It cuts '#' comments, splits the
 * rest into key=value words and reads numbers with defaults. It then generates samples from the
 * chosen source, encodes them as PCM or ADPCM and attaches any markers. The first bad line stops
 * parsing with a message naming its line number. Entries from earlier lines stay in the vector.
 */
#include "tools/wavebatch/manifest.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace {
// A missing key gives the fallback and succeeds. A present key must parse as a number in full, so
// '44k' or an empty value fails.
bool number(const std::map<std::string, std::string>& words, const char* key, double fallback, double& out) {
    auto it = words.find(key);
    if (it == words.end()) {
        out = fallback;
        return true;
    }
    char* end = nullptr;
    out = std::strtod(it->second.c_str(), &end);
    return end && *end == '\0' && !it->second.empty();
}
}  // namespace

bool parseManifest(const std::string& text, std::vector<WaveBatchEntry>& entries, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream wordsIn(line);
        std::map<std::string, std::string> words;
        std::string word;
        while (wordsIn >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos) {
                error = "line " + std::to_string(lineNumber) + ": expected key=value, got " + word;
                return false;
            }
            // A repeated key keeps its last value. 'a=b=c' gives key 'a' and value 'b=c'.
            words[word.substr(0, eq)] = word.substr(eq + 1);
        }
        // Blank and comment-only lines produce no entry.
        if (words.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (!words.count("entry") || words["entry"].empty()) return fail("no entry name");
        double rate, channels, seconds, level, freq, to, seed, blockAlign;
        // The reads run left to right, so 'to' defaults to the freq just read. 'blockalign'
        // defaults to 512 for stereo and 256 for mono, so 'entry=x channels=2 codec=adpcm' gets
        // 512-byte blocks.
        if (!number(words, "rate", 22050, rate) || !number(words, "channels", 1, channels) ||
            !number(words, "seconds", 0.5, seconds) || !number(words, "level", 0.5, level) ||
            !number(words, "freq", 440, freq) || !number(words, "to", freq, to) || !number(words, "seed", 1, seed) ||
            !number(words, "blockalign", channels == 2 ? 512 : 256, blockAlign))
            return fail("a number could not be read");
        if ((channels != 1 && channels != 2) || rate < 1000 || rate > 200000 || seconds <= 0 || seconds > 60)
            return fail("channels, rate or seconds out of range");
        std::string source = words.count("source") ? words["source"] : "tone";
        std::vector<int16_t> samples;
        // The range check has left channels at exactly 1 or 2.
        uint16_t ch = static_cast<uint16_t>(channels);
        uint32_t hz = static_cast<uint32_t>(rate);
        if (source == "tone")
            samples = makeTone(hz, ch, static_cast<float>(seconds), static_cast<float>(freq), static_cast<float>(level));
        else if (source == "sweep")
            samples = makeSweep(hz, ch, static_cast<float>(seconds), static_cast<float>(freq), static_cast<float>(to),
                                static_cast<float>(level));
        else if (source == "noise")
            samples = makeNoise(hz, ch, static_cast<float>(seconds), static_cast<float>(level), static_cast<uint32_t>(seed));
        else
            return fail("unknown source " + source);
        std::string codec = words.count("codec") ? words["codec"] : "pcm";
        WaveBatchEntry entry;
        if (codec == "pcm") {
            entry = pcmEntry(words["entry"], samples, ch, hz);
        } else if (codec == "adpcm") {
            entry = adpcmEntry(words["entry"], samples, ch, hz, static_cast<uint32_t>(blockAlign));
            // adpcmEntry leaves the data empty when the block size does not fit. For example,
            // blockalign=20 in stereo fails because 20 - 8 is not a multiple of 8.
            if (entry.data.empty()) return fail("block align does not fit the channels");
        } else {
            return fail("unknown codec " + codec);
        }
        if (words.count("markers")) {
            std::istringstream list(words["markers"]);
            std::string item;
            // 'markers=0,20,40' adds 0, 20 and 40. An empty item, as in '1,,2', fails.
            while (std::getline(list, item, ',')) {
                char* end = nullptr;
                unsigned long v = std::strtoul(item.c_str(), &end, 10);
                if (!end || *end != '\0' || item.empty()) return fail("bad marker " + item);
                entry.markers.push_back(static_cast<uint32_t>(v));
            }
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

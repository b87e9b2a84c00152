/*
 * Splits timed-script text into numbered lines of words and parses second values; each script type
 * then reads the words itself.
 */
#include "platform/host/os/timedscript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {

std::vector<TimedScriptLine> splitTimedScript(const std::string& text) {
    std::vector<TimedScriptLine> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        TimedScriptLine entry;
        entry.number = number;
        for (std::string w; fields >> w;) entry.words.push_back(w);
        if (!entry.words.empty()) out.push_back(std::move(entry));
    }
    return out;
}

bool readScriptSeconds(const std::string& word, double& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod alone would accept "inf", "nan" or a prefix such as "2s"; these checks reject them.
    if (errno != 0 || end == word.c_str() || *end != '\0' || !std::isfinite(value) || value < 0.0) return false;
    out = value;
    return true;
}

bool readTimedScriptFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return true;
}

}  // namespace host

#pragma once
// What a run's log shows a player would meet broken: a text standing for a
// missing string ("(ERROR)", a look-up that "has not been found") and a file
// the game loads whatever the profile that was "not loaded: file not found".
#include <string>
#include <vector>

namespace e2e {

// Files the sample data does not hold yet although a screen loads them every
// time; each leaves this list when its content arrives. None is left.
inline const std::vector<std::string>& stillMissingFiles() {
    static const std::vector<std::string> files;
    return files;
}

// One line per fault of the log.
inline std::vector<std::string> runLogFaults(const std::string& output,
                                             const std::vector<std::string>& stillMissing = stillMissingFiles()) {
    std::vector<std::string> faults;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line.find("(ERROR)") != std::string::npos || line.find("has not been found") != std::string::npos) {
            faults.push_back("a missing string: " + line);
            continue;
        }
        const size_t at = line.find("\" not loaded: file not found");
        if (at == std::string::npos || line.empty() || line[0] != '"') continue;
        const std::string file = line.substr(1, at - 1);
        bool listed = false;
        for (const std::string& s : stillMissing) listed = listed || file == s;
        if (!listed) faults.push_back("a file not found: " + file);
    }
    return faults;
}

}  // namespace e2e

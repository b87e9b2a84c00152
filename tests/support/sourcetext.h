#pragma once
// The text of a file of the source tree (PELMAR_SOURCE_DIR), read whole: empty
// when the file cannot be read, so a check over it fails on what it misses.
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string sourceText(const std::string& relative) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    const std::string path = std::string(root ? root : ".") + "/" + relative;
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

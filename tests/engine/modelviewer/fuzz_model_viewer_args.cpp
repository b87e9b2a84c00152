// Command lines through the viewer's parser: whatever it keeps is a plain
// pack resource name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/link/modelviewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    // Backslashes become slashes before parsing, so Windows-style paths are checked as well.
    for (char& c : line)
        if (c == '\\') c = '/';
    std::string model, animation;
    elModelViewer::parseCommandLine(line, model, animation);
    for (const std::string* name : {&model, &animation}) {
        if (name->empty()) continue;
        // A kept name must pass isResourceName and have no "..", no ':' and no leading '/'.
        if (!elModelViewer::isResourceName(*name)) std::abort();
        if (name->find("..") != std::string::npos || name->find(':') != std::string::npos || (*name)[0] == '/') std::abort();
    }
    // The parser keeps either both names or neither.
    if (model.empty() != animation.empty()) std::abort();
    return 0;
}

// The pad-script reader over arbitrary text; a script it accepts is played
// through the backend for a few clock steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pad/padscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<hostpad::ScriptStep> steps;
    std::string error;
    if (!hostpad::parsePadScript(std::string(reinterpret_cast<const char*>(data), size), steps, error)) return 0;
    hostpad::ScriptedBackend pad(steps);
    hostpad::PadState s;
    for (int i = 0; i < 8; ++i) {
        pad.getState(0, s);
        pad.advance(0.5);
    }
    return 0;
}

// The key-script reader over arbitrary text; a script it accepts is played into
// an input manager for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input_fakes.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<wsKeyPress> presses;
    std::string error;
    if (!wsParseKeyScript(std::string(reinterpret_cast<const char*>(data), size), presses, error)) return 0;
    FakePads pads;
    FakeHost host;
    wsInputManager manager;
    manager.createDevices();
    manager.activate();
    wsKeyScript script(presses);
    for (int i = 0; i < 8; ++i) {
        script.advance(0.5, manager);
        manager.update(0.5f);
    }
    return 0;
}

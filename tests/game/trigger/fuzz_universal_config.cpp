// "config/universal_trigger" from the bytes (script source): any table shape,
// nil entries, missing fields and long lists give lists of names, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/trigger/kinds/universalconfig.h"
#include "tests/support/memoryfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static memoryFileManager files;
    if (size > 4096) return 0;
    files.add("config/universal_trigger.luac", std::string(reinterpret_cast<const char*>(data), size));
    gaUniversalConfigEntry entry;
    for (const char* name : {"uni", "other", ""}) {
        gaLoadUniversalEntry("g1_event", name, entry);
        size_t total = entry.vfxNames.size() + entry.sfxNames.size() + entry.anmNames.size();
        if (total > size) __builtin_trap();  // every name comes from the script
    }
    return 0;
}

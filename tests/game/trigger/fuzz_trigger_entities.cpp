// Random lists of trigger entities (types, transforms and properties from the
// bytes) go through the factories, loading, race resets, updates with moving
// cars, the replay scene and unload: nothing may crash or leak.
#include <cstdint>

#include "triggerfuzzrun.h"

namespace {

const char* const kKeys[] = {"ID",          "StartActive", "Links",        "Style",       "Index",
                             "ResourcePath", "TargetSpeed", "ShowTimeMin",  "ShowTimeMax", "HideTimeMin",
                             "HideTimeMax", "DelayUntilOnGround", "DesignTarget_0", "BulletTarget_0",
                             "Attribute_0", "Value_0",     "Type"};
const char* const kTexts[] = {"1,2",  "1,,2",    "",        "A, B", "A ,B",        "Immediate",
                              "ForceToStop", "SkidOut", "oilslick", "misc/x/y", "0123456789012345678901234567890123"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TriggerFuzzSetup setup{kKeys, sizeof(kKeys) / sizeof(kKeys[0]), kTexts, sizeof(kTexts) / sizeof(kTexts[0])};
    runTriggerFuzz(data, size, setup);
    return 0;
}

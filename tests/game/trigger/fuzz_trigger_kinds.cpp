// Random entities of the camera, effect, prop and hub trigger kinds (types,
// transforms and properties from the bytes) go through the factories, loading,
// race resets, updates with moving cars, respawns and unload: nothing may crash
// or leak.
#include <cstdint>
#include <cstring>

#include "triggerfuzzrun.h"

namespace {

// Both TimePenalty and TimePenality are listed, so entities are built with either key.
const char* const kKeys[] = {"Points",   "TimeGained", "isMaster",  "TimePenalty", "TimePenality", "TargetType",
                             "Intensity", "FilePath",  "Button",    "ResourcePath", "Type",        "CamMode",
                             "Duration", "MinSpeed",   "AirOnly",   "Delay",        "AlwaysCrash", "TimeDelay",
                             "LERPDuration", "HeatValue", "Index",  "ScaleVisual", "CollisionResource",
                             "VisualResource", "NodeName", "IsAutoAnimation", "StringToken", "EventName"};
// The texts mix letter case and relative, parent, absolute, drive-letter and raw: paths, and end
// with a 70-character value.
const char* const kTexts[] = {"Action", "action", "scenes/a", "raw:x", "../up", "/abs", "c:\\d",
                              "misc/x/y", "left", "highFollow", "bonnet", "bumper", "LaunchEvent",
                              "RedDriverBay", "DriverSelect", "TokenExchange", "PurpleDriverBay",
                              "0123456789012345678901234567890123456789012345678901234567890123456789"};

// Compares the type with strcmp against each listed kind in turn, so type must not be null; it is
// passed below as setup.keep.
bool isKind(const char* type) {
    static const char* const kinds[] = {"Reverb", "Bloom", "DeathPlane", "DriftPoints", "Scene", "AirCircle",
                                        "DragRaceEnd", "DragRaceParachuteZone", "SnapShot", "CameraTrigger",
                                        "ActionCutCameraTrigger", "CarCamTrigger", "CameraFovTrigger",
                                        "HelicopterCamTrigger", "ExitTrigger", "LaserTripwire", "UniversalTrigger",
                                        "Pickup", "FlameGate", "InteractZone", "PhysGeneric"};
    for (const char* k : kinds)
        if (std::strcmp(k, type) == 0) return true;
    return false;
}

// Uses two bytes from the reader: the low bit of the first sets messagesAllowed, and the second
// becomes the pressed value.
void prepare(TriggerRaceDouble& race, TriggerFuzzReader& r) {
    race.messagesAllowed = (r.byte() & 1) != 0;
    race.pressed = r.byte();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TriggerFuzzSetup setup{kKeys, sizeof(kKeys) / sizeof(kKeys[0]), kTexts, sizeof(kTexts) / sizeof(kTexts[0])};
    setup.keep = &isKind;
    setup.prepareRace = &prepare;
    runTriggerFuzz(data, size, setup);
    return 0;
}

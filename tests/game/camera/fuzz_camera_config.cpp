// A "cameras" table built from the bytes (known and unknown keys, values of
// every type) goes through attach and 60 updates of the chase and bumper
// cameras: every transform and FOV stays finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "game/camera/cameracontroller.h"
#include "tests/support/fakecameraflow.h"
#include "tests/support/memoryfiles.h"

namespace {

// The last two keys do not exactly match any other entry: one is a different name, and one is a
// lower-case spelling of Chase1Height. Lookups of unlisted and differently cased names are
// therefore exercised too.
const char* const kKeys[] = {
    "Chase1Height", "Chase1Height_SH", "Chase1Height_SV", "Chase1Height_AdjUphill", "Chase1Height_AdjDownhill",
    "Chase1ExtraHeightInAir", "Chase1ExtraHeightMagic", "Chase1Distance", "Chase1Distance_SH",
    "Chase1Distance_SV", "Chase1Distance_GapMaxSpeed", "Chase1Distance_MaxSpeed", "Chase1ExtraDistInAir",
    "Chase1Side", "Chase1TiltTightness", "Chase1LookAtY", "Chase1LookAtZ", "Chase1LookAtZAccel", "Chase1FOV",
    "Chase1FOV_SH", "Chase1FOV_SV", "Chase1FOV_MinSpeed", "Chase1FOV_MaxSpeed", "Chase1FOV_Target",
    "FOV_FocalOffset", "Chase1Shake_MinSpeed", "Chase1Shake_MaxSpeed", "Chase1Shake_Force",
    "Chase1DirTightness", "Chase1DirTightnessRev", "Chase1RollMode", "Chase1RollModeInAir",
    "Chase1RollModeOnMagic", "Chase2FOV", "Chase2Distance", "Chase2Height", "BumperCamPos", "BumperCamPos_SH",
    "BumperCamPos_SV", "BumperCamTarget", "BumperCamFOV", "BumperCamFOV_SH", "BumperCamFOV_SV",
    "BumperCamUpDamp", "BumperCamShowVehicle", "BumperCamMinAlpha", "Unknown", "chase1height",
};
// This is the number of keys, used to pick one from each input byte.
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

bool finite(const elMatrix43& m) {
    for (const elVec3& r : m.row)
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t pos = 0;
    // Past the end of the input, each read yields 0, so short inputs still build a complete table.
    auto next = [&]() -> uint32_t { return pos < size ? data[pos++] : 0; };
    // Numbers are bounded as authored tables are: +-327 with two decimals.
    auto number = [&]() {
        // Two bytes form a little-endian int16 from −32768 to 32767. Dividing by 100 gives −327.68
        // to 327.67, printed with two decimals.
        const int16_t v = int16_t(next() | (next() << 8));
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%.2f", double(v) / 100.0);
        return std::string(buf);
    };
    std::string lua = "cameras = { default = {";
    // The table gets up to 63 entries, and the same key may appear more than once.
    const size_t entries = next() % 64;
    for (size_t i = 0; i < entries; ++i) {
        lua += " ";
        lua += kKeys[next() % kKeyCount];
        lua += " = ";
        // The value types are a number, a number in quotes, a boolean, a three-number table and an
        // empty table. Cases 0 and 5 both give a plain number.
        switch (next() % 6) {
            case 0: lua += number(); break;
            case 1: lua += "\"" + number() + "\""; break;
            case 2: lua += (next() & 1) ? "true" : "false"; break;
            case 3: lua += "{" + number() + ", " + number() + ", " + number() + "}"; break;
            case 4: lua += "{}"; break;
            default: lua += number(); break;
        }
        lua += ",";
    }
    lua += " } }";

    elScriptContext::initPool();
    memoryFileManager files;
    // The generated text is served from memory under the config path the cameras load.
    files.add("config/cameras.luac", lua);
    FakeCameraFlow flow;
    // The input picks one or two local players and the split orientation.
    flow.localPlayerCount = 1 + int32_t(next() % 2);
    flow.splitVertical = next() & 1;
    elCamera& view = flow.addView(0);
    FakeCameraPlayer car;
    // The car moves along +z at 0 to 89, with 0 to 4 wheels from the next byte.
    car.velocity = elVec3(0, 0, float(next() % 90));
    car.speed = car.velocity.length();
    car.wheels = int32_t(next() % 5);
    {
        gaCameraController c;
        c.bindPlayer(0, &car);
        // Each camera is switched to immediately and run for 60 frames of 1/60 s, one second in
        // all.
        for (int32_t id : {gaCameraIdChase, gaCameraIdChaseFar, gaCameraIdBumper}) {
            c.requestSwitch(id, true);
            for (int i = 0; i < 60; ++i) {
                flow.setFrame(1.0f / 60);
                car.advance(1.0f / 60);
                // The accelerator is on whenever bit 2 of i is set: frames 4 to 7, 12 to 15 and so
                // on.
                car.accelerator = (i & 4) != 0;
                c.update();
                gaCamera* cam = c.getCamera(id);
                // Both the camera and the view it drives are checked every frame, and any
                // non-finite value aborts, which the fuzzer reports.
                if (!finite(cam->transform) || !std::isfinite(cam->fov)) std::abort();
                if (!finite(view.transform) || !std::isfinite(view.fov)) std::abort();
            }
        }
    }
    return 0;
}

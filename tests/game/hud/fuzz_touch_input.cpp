// Touch input from the bytes through a fake touch device, step by step, into
// both touch overlays, their regions' step and the input manager's touch
// reading: no crash, the steering stays within its bounds.
//
// Byte language: a set-up byte (bit 0 the mouse instead of touch for the first
// overlay, bit 1 zone mode, bit 2 airborne, bit 3 tilt scheme); then steps
// until the bytes run out: per step a step-time byte, then for each of the
// five touch points a flag byte (bit 0 began, 1 held, 2 ended, 3 new position)
// and, with bit 3, two floats; then a mouse byte (bits: pressed, down,
// released) and two motion floats.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "faketouch.h"
#include "game/base/steptime.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/touch/huditemmobile.h"
#include "game/hud/touch/huditemmobileqel2.h"
#include "game/input/inputmanager.h"
#include "game/input/inputservices.h"
#include "game/ui/layoutmanager.h"

namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
    float number() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

// Services that answer as an empty race, with the panel under test.
struct PanelServices : gaInputServices {
    gaTouchControls* panel = nullptr;
    int localPlayerCount() override { return 1; }
    int playerInputIndex(int) override { return 0; }
    bool isControlEnabled(int) override { return true; }
    bool isRacePaused() override { return false; }
    void setRacePaused() override {}
    void setRestartFlags(bool, bool) override {}
    bool restartFlag(int) override { return false; }
    void restartRace() override {}
    int pendingIndex() override { return -1; }
    bool isHotSeatRunning() override { return false; }
    int eventType() override { return 0; }
    int playKind() override { return 1; }
    bool isWindowMinimised() override { return false; }
    void screenEffectsOff() override {}
    void setHudVisible(bool, int, int) override {}
    void notifyHudPaused() override {}
    void pauseMusic() override {}
    void fadeAudioGroups(float, float, int) override {}
    void resumeAudio() override {}
    void openPauseState() override {}
    void reenterCurrentState() override {}
    void fadeGameViews(float, float, int) override {}
    void setPauseTint(int, int, int, int) override {}
    void setTimeFrozen(bool) override {}
    void resetCameras() override {}
    gaTouchControls* touchControls() override { return panel; }
    int profileControlScheme() override { return 0; }
    int profileControlKey(int) override { return 0; }
    void setProfileControlKey(int, int) override {}
};

bool g_air = false;
int32_t g_scheme = 0;

void place(gaLayoutManager& layouts, const char* name, float x, float y, float w, float h) {
    gaLayoutElement e;
    e.hAlign = e.vAlign = 0;
    e.transform.row[3] = elVec3(x, y, 0.0f);
    e.dims = elVec3(w, h, 0.0f);
    layouts.elements[elName(name)] = e;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reader in{data, size};
    const uint8_t setup = in.byte();
    g_air = setup & 4;
    g_scheme = setup & 8 ? 1 : 0;
    gaHUDGameLink::vehicleState = [](int32_t, gaHUDVehicleState& out) {
        out.airborne = g_air;
        return true;
    };
    gaHUDGameLink::profileTouchByte = [] { return g_scheme; };

    gaLayoutManager* layouts = gaLayoutManager::create();
    place(*layouts, "mi2_touchleft", 160, 500, 120, 150);
    place(*layouts, "mi2_touchright", 1120, 500, 120, 150);
    place(*layouts, "mi2_touchaircenterctrl", 640, 400, 300, 250);
    place(*layouts, "mi2_brake", 640, 680, 100, 30);

    FakeTouchInput input;
    FakeTouchDevice& dev = input.first();
    PanelServices services;
    gaSetInputServices(&services);
    {
        gaHUDItemMobile wheel(nullptr, 0);
        wheel.create();
        wheel.setActive(true);
        if (setup & 2) wheel.setMode(gaHUDItemMobile::zoneMode);
        gaHUDItemMobileQEL2 panel(nullptr, 0);
        panel.create();
        panel.setActive(true);
        services.panel = &panel;
        gaInputManager manager;

        int steps = 0;
        while (in.more() && steps++ < 500) {
            stepTimeUnscaled = stepTimeScaled = float(in.byte()) / 1000.0f;
            for (int i = 0; i < 5; ++i) {
                const uint8_t flags = in.byte();
                FakeTouchScreen::Point& p = dev.touch.points[i];
                p.began = flags & 1;
                p.held = flags & 2;
                p.ended = flags & 4;
                if (flags & 8) p.pos = elVec2(in.number(), in.number());
            }
            const uint8_t mouse = in.byte();
            dev.mouse.pressed = mouse & 1;
            dev.mouse.down = mouse & 2;
            dev.mouse.released = mouse & 4;
            dev.mouse.position = dev.touch.points[0].pos;
            dev.touch.motion[0] = in.number();
            dev.touch.motion[1] = in.number();

            dev.hasMouse = setup & 1;
            wheel.update();
            dev.hasMouse = false;
            panel.update();
            if (manager.readTouchControls(0)) manager.pause(0);
            manager.update();

            check(!(wheel.steer.length() > 1.0001f));
            elVec2 steer;
            panel.getSteer(steer);
            check(!(std::fabs(steer.x) > 1.0f));
            const gaPlayerControls& c = manager.controls(0);
            check(!(std::fabs(c.roll) > 1.0f) && !(std::fabs(c.leanPitch) > 1.0f));
        }
        wheel.reset();
        panel.reset();
        services.panel = nullptr;
    }
    gaSetInputServices(nullptr);
    gaLayoutManager::destroy();
    gaHUDGameLink::vehicleState = nullptr;
    gaHUDGameLink::profileTouchByte = nullptr;
    return 0;
}

#include "game/trigger/gates/gatespeedcheck.h"

#include <cmath>

#include "game/flow/steptime.h"
#include "game/trigger/triggerrace.h"

void gaSpeedDigits::layout(float targetSpeed, float sw) {
    if (!(sw > 0.0f) || !std::isfinite(sw)) sw = 1.0f;
    count = targetSpeed < 100.0f ? 2 : 3;
    scale = 20.0f / (1024.0f * sw);
    step = std::floor(367.0f * sw / 17.0f - 3.0f * sw);
    for (int k = 0; k < 3; ++k) x[k] = -(count * step + 3.0f * sw) / 2.0f + k * step;
}

void gaSpeedDigits::show(float targetSpeed, bool live) {
    int32_t v = 0;
    if (targetSpeed > 0.0f) v = targetSpeed >= 2.0e9f ? 2000000000 : static_cast<int32_t>(targetSpeed);
    count = targetSpeed < 100.0f ? 2 : 3;
    // Targets of 999 mph or more read 9 9 9.
    if (v >= 999) v = 999;
    int32_t d[3] = {0, 0, 0};
    if (count == 2) {
        d[0] = v / 10;
        d[1] = v % 10;
    } else {
        d[0] = v / 100;
        d[1] = (v % 100) / 10;
        d[2] = v % 10;
    }
    for (int k = 0; k < 3; ++k) {
        value[k] = d[k] < 0 ? 0 : (d[k] > 9 ? 9 : d[k]);
        shown[k] = live && k < count;
    }
}

gaTriggerGateSpeedCheck::gaTriggerGateSpeedCheck(const char* name_, const elMatrix43& t, const char* model,
                                                 float target, const elVec3& size, float sheetWidth)
    : gaTriggerBase(kTriggerOrientedBox, name_, t), targetSpeed(target) {
    look.model = (model && *model) ? model : "misc/speedgate/speedgate";
    look.matrix = t;
    look.matrix.row[2] = -look.matrix.row[2];
    look.matrix.orthonormalise();
    look.shown = true;
    modelSize = size;
    digits.layout(targetSpeed, sheetWidth / 1024.0f);
    if (gaTriggerRace* race = gaTriggerRace::instance()) race->loadSound("UI/MenuNav/Tally_Blit");
    elMatrix43 box = look.matrix;
    box.row[0] *= modelSize.x;
    box.row[1] *= modelSize.y;
    box.row[2] *= modelSize.z;
    setupShape(box);
}

void gaTriggerGateSpeedCheck::reset() {
    doorValue = 0.0f;
    doorTarget = -1.0f;
    lightLow = lightHigh = lightValue = lightTarget = 0.0f;
    shownSpeed = 0.0f;
    endTimer = 0.0f;
    passed = false;
    doorShut = false;
    doorInWorld = false;
    showDigits();
}

void gaTriggerGateSpeedCheck::onLinkChanged(int32_t view, bool live) {
    if (view < 0 || view >= 32) return;
    if (live)
        liveMask |= 1u << view;
    else
        liveMask &= ~(1u << view);
    if (liveMask != 0) look.shown = live;
    showDigits();
}

void gaTriggerGateSpeedCheck::shutDoor() {
    if (doorShut && doorTarget != -1.0f) return;
    doorShut = true;
    doorTarget = 10.0f;
    lightLow = lightTarget = 13.0f;
    lightHigh = lightValue = 19.0f;
    doorInWorld = true;
    digits.red = true;
}

void gaTriggerGateSpeedCheck::openDoor() {
    if (!doorShut && doorTarget != -1.0f) return;
    doorShut = false;
    doorTarget = 0.0f;
    lightLow = lightTarget = 0.0f;
    lightHigh = lightValue = 9.0f;
    digits.red = false;
}

namespace {

bool approach(float& value, float target, float step) {
    if (std::fabs(target - value) <= step) {
        value = target;
        return true;
    }
    value += value < target ? step : -step;
    return false;
}

}  // namespace

void gaTriggerGateSpeedCheck::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    gaTriggerRace* race = gaTriggerRace::instance();
    const float dt = stepTimeScaled;
    if (!passed) {
        const int32_t local = race ? race->firstLocalCar() : -1;
        shownSpeed = local >= 0 ? race->speed(local) * 2.2369363f : 0.0f;
    }
    showDigits();
    if (passed) {
        if (endTimer > 0.0f) {
            endTimer -= dt;
            if (endTimer <= 0.0f && race) {
                race->setRaceEnded();
                race->setRaceFinished();
            }
        }
    } else if (targetSpeed > shownSpeed) {
        shutDoor();
    } else {
        openDoor();
    }
    if (approach(doorValue, doorTarget, 40.0f * dt) && !doorShut) doorInWorld = false;
    doorClock = doorValue > 0.0f ? doorValue : 0.0f;
    if (approach(lightValue, lightTarget, dt)) lightTarget = lightTarget == lightLow ? lightHigh : lightLow;
    lightClock = lightValue > 0.0f ? lightValue : 0.0f;
}

void gaTriggerGateSpeedCheck::onEnter(int32_t car, const elVec3&) {
    if (passed) return;
    // Kept as is: any car marks the gate passed, so a ghost arriving first
    // freezes the door and the readout for the rest of the race.
    passed = true;
    if (!doorShut) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race || !race->isLocal(car)) return;
    if (race->speed(car) > 13.4112f) race->wipeOut(car);
    endTimer = 2.0f;
    race->setRaceFinished();
}

void gaTriggerGateSpeedCheck::onExit(int32_t car) {
    if (doorShut) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (race) race->playSound("UI/MenuNav/Tally_Blit", race->profileEffectsVolume(), 0.0f, 1.0f);
    openDoor();
    if (race) race->addSpeedCheck(car, shownSpeed);
}

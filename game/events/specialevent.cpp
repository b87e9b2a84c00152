/*
 * Implements the HUD sequence a special event runs on entry, plus shared helpers: the duel gauge
 * value, a capped step toward a target, a trace line gated by the state manager's trace flag, and
 * null-tolerant effect start and stop.
 */
#include "game/events/specialevent.h"

#include <cstdarg>
#include <cstdio>

#include "game/effects/vfxinstance.h"
#include "game/base/statemanager.h"
#include "game/hud/hudids.h"
#include "game/race/racelevel.h"

void gaRaceSpecialEvent::enter(int32_t previousId) {
    gaRaceLevel& level = gaRaceLevel::current();
    level.showHudsAtOnce(true, kHUDHideSpecial);
    gaRace::enter(previousId);
    if (hidesHudOnEntry()) level.showHudsAtOnce(false, kHUDHideSpecialStart);
}

float gaDuelGaugeValue(float lead, float divisor) {
    const float g = divisor != 0.0f ? lead / divisor : 0.0f;
    // Example: lead 1 over divisor 20 gives 0.05, returned as 0.1; a zero divisor gives 0, which
    // also becomes 0.1.
    if (g >= 0.0f && g < 0.1f) return 0.1f;
    if (g < 0.0f && g > -0.1f) return -0.1f;
    return g;
}

float gaApproach(float value, float target, float maxStep) {
    if (value < target) return value + maxStep >= target ? target : value + maxStep;
    if (value > target) return value - maxStep <= target ? target : value - maxStep;
    return value;
}

void gaEventTrace(const char* format, ...) {
    if (!gaStateManager::traceChanges) return;
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer lines at 255 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "pelmar: %s\n", line);
}

void gaStartEventEffect(gaVFXInstance* effect) {
    if (effect) effect->setActive(true, -1.0f);
}

void gaStopEventEffect(gaVFXInstance* effect) {
    if (effect) effect->setActive(false, -1.0f);
}

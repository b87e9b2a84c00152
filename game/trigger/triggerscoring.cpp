/*
 * Applies the race's combo rules to a trigger's scored HUD message, then adds its points to the
 * car's tally; without a race instance nothing happens.
 */
#include "game/trigger/triggerscoring.h"

#include "game/trigger/triggerrace.h"

void scoreTriggerMessage(int32_t message, int32_t car, int32_t points) {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race || !race->messageAllowed(message)) return;
    if (race->messagePriority(message) < 2) {
        if (race->hasStats(0) && !race->comboHeld(0)) race->touchCombo();
    } else {
        race->extendCombo(car, message);
    }
    race->addMessageScore(car, message, points, 0, 1);
}

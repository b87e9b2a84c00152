/*
 * Ends the drift grace by zeroing the shared value, then notifies observers.
 */
#include "game/stunts/driftgracetimer.h"

void gaBlueDriverDriftGraceTimer::expire() {
    if (m_grace) *m_grace = 0.0f;
    notifyObservers();
}

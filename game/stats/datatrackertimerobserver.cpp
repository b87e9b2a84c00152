/*
 * Holds a non-owning link to a timer subject and copies the subject's remaining time into the
 * record's combo timer each time that subject notifies.
 */
#include "game/stats/datatrackertimerobserver.h"

#include "game/stats/racestats.h"
#include "game/stats/timersubject.h"

gaDataTrackerTimerObserver::~gaDataTrackerTimerObserver() {
    if (m_subject) {
        gaTimerSubject* subject = m_subject;
        // Cleared first, so any re-entrant call sees no subject.
        m_subject = nullptr;
        subject->removeObserver(this);
    }
}

void gaDataTrackerTimerObserver::onSubjectDestroyed(gaTimerSubject* subject) {
    if (subject == m_subject) m_subject = nullptr;
}

void gaDataTrackerTimerObserver::expireTimer() {
    if (m_subject) m_subject->expire();
}

void gaDataTrackerTimerObserver::onTimerChanged(gaTimerSubject* subject) {
    // Notifications from other subjects, or a missing record, leave the combo timer unchanged.
    if (subject == m_subject && m_stats) m_stats->comboTimer = subject->remaining();
}

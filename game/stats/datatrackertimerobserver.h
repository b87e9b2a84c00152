// Copies a timer subject's remaining time into a race-statistics record's combo timer,
// so that a timer owned elsewhere drives the combo. The record owns the observer.
#pragma once

#include "game/stats/timerobserver.h"

class gaRaceStats;

class gaDataTrackerTimerObserver : public gaTimerObserver {
public:
    gaDataTrackerTimerObserver(gaTimerSubject* subject, gaRaceStats* stats) : m_subject(subject), m_stats(stats) {}
    // Removes itself from the subject's list when it still has a subject.
    ~gaDataTrackerTimerObserver() override;

    void onSubjectDestroyed(gaTimerSubject* subject) override;
    void expireTimer() override;
    void onTimerChanged(gaTimerSubject* subject) override;

    gaTimerSubject* subject() const { return m_subject; }

private:
    gaTimerSubject* m_subject;
    gaRaceStats* m_stats;
};

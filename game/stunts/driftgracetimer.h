#pragma once
// The blue driver's drift grace time as a timer subject: the race statistics'
// combo timer follows it while the blue driver's drift chain is open.
#include "game/stats/timersubject.h"

class gaBlueDriverDriftGraceTimer : public gaTimerSubject {
public:
    explicit gaBlueDriverDriftGraceTimer(float* grace) : m_grace(grace) {}

    // Ends the grace at once and tells the observers.
    void expire() override;
    float remaining() const override { return m_grace ? *m_grace : 0.0f; }

private:
    float* m_grace;
};

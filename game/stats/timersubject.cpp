#include "game/stats/timersubject.h"

#include <algorithm>

#include "game/stats/timerobserver.h"

gaTimerSubject::~gaTimerSubject() {
    // A copy: an observer may change the list while it is told.
    const std::vector<gaTimerObserver*> observers = m_observers;
    for (gaTimerObserver* observer : observers) observer->onSubjectDestroyed(this);
    m_observers.clear();
}

void gaTimerSubject::addObserver(gaTimerObserver* observer) { m_observers.push_back(observer); }

void gaTimerSubject::removeObserver(gaTimerObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void gaTimerSubject::notifyObservers() {
    // By index: an observer may remove itself (or another) while it is notified.
    for (size_t i = 0; i < m_observers.size(); ++i) m_observers[i]->onTimerChanged(this);
}

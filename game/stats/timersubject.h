// A timer with a list of observers (not owned) that it notifies when it changes. Its
// destruction tells every observer that it is going.
#pragma once
#include <vector>

class gaTimerObserver;

class gaTimerSubject {
public:
    gaTimerSubject() = default;
    virtual ~gaTimerSubject();
    gaTimerSubject(const gaTimerSubject&) = delete;
    gaTimerSubject& operator=(const gaTimerSubject&) = delete;

    // Appends the observer (no duplicate check: one added twice is notified twice).
    virtual void addObserver(gaTimerObserver* observer);
    // Removes every entry equal to the observer.
    virtual void removeObserver(gaTimerObserver* observer);
    // Ends the timer and notifies; nothing in the base.
    virtual void expire() {}
    // Seconds left; 0 in the base.
    virtual float remaining() const { return 0.0f; }
    virtual void notifyObservers();

    const std::vector<gaTimerObserver*>& observers() const { return m_observers; }

private:
    std::vector<gaTimerObserver*> m_observers;
};

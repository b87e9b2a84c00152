// The interface of an object a timer subject keeps informed.
#pragma once

class gaTimerSubject;

class gaTimerObserver {
public:
    virtual ~gaTimerObserver() = default;
    // The subject is being destroyed: forget it.
    virtual void onSubjectDestroyed(gaTimerSubject* subject) = 0;
    // Asks the observed timer to expire.
    virtual void expireTimer() {}
    virtual void onTimerChanged(gaTimerSubject* subject) = 0;
};

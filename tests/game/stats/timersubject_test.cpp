// Timer subjects and observers: whichever goes first unlinks the pair.
#include <gtest/gtest.h>

#include <memory>

#include "game/stats/datatrackertimerobserver.h"
#include "game/stats/racestats.h"
#include "game/stats/timersubject.h"

namespace {

// A timer subject whose remaining time is a plain field. Expiring counts the call, zeroes the time
// and then notifies observers, so an observer reading remaining() during that notification gets 0.
class fixedTimer : public gaTimerSubject {
public:
    void expire() override {
        ++expires;
        value = 0.0f;
        notifyObservers();
    }
    float remaining() const override { return value; }
    float value = 5.0f;
    int expires = 0;
};

// The subject is destroyed while the observer still holds it. Afterwards the observer reports no
// subject, and expireTimer must still return with nothing to forward to.
TEST(timerSubjectTest, DestroyingTheSubjectFirstLeavesTheObserverWithout) {
    gaRaceStats stats;
    auto subject = std::make_unique<fixedTimer>();
    gaDataTrackerTimerObserver observer(subject.get(), &stats);
    subject->addObserver(&observer);
    subject.reset();
    EXPECT_EQ(nullptr, observer.subject());
    observer.expireTimer();
}

// Destroying the observer first takes it out of the subject's list, so the later notifyObservers
// has no entry left to call.
TEST(timerSubjectTest, DestroyingTheObserverFirstRemovesItFromTheSubject) {
    gaRaceStats stats;
    fixedTimer subject;
    auto observer = std::make_unique<gaDataTrackerTimerObserver>(&subject, &stats);
    subject.addObserver(observer.get());
    observer.reset();
    EXPECT_TRUE(subject.observers().empty());
    subject.notifyObservers();
}

// The list keeps duplicates: two adds give two notifications per notify, and a single
// removeObserver drops both entries.
TEST(timerSubjectTest, AnObserverAddedTwiceIsNotifiedTwiceAndRemovedByOneCall) {
    class counting : public gaTimerObserver {
    public:
        void onSubjectDestroyed(gaTimerSubject*) override {}
        void onTimerChanged(gaTimerSubject*) override { ++notified; }
        int notified = 0;
    } observer;
    fixedTimer subject;
    subject.addObserver(&observer);
    subject.addObserver(&observer);
    subject.notifyObservers();
    EXPECT_EQ(2, observer.notified);
    subject.removeObserver(&observer);
    EXPECT_TRUE(subject.observers().empty());
    subject.notifyObservers();
    EXPECT_EQ(2, observer.notified);
}

// The observer acts only for the subject it was built with. A change from another subject (9 s)
// leaves comboTimer at 5, and another subject's destruction keeps the link. expireTimer goes
// through the own subject, which zeroes comboTimer via its notification.
TEST(timerSubjectTest, ObserverCopiesTheRemainingTimeOfItsOwnSubjectOnly) {
    gaRaceStats stats;
    fixedTimer own;
    fixedTimer other;
    other.value = 9.0f;
    gaDataTrackerTimerObserver observer(&own, &stats);
    own.addObserver(&observer);
    own.notifyObservers();
    EXPECT_FLOAT_EQ(5.0f, stats.comboTimer);
    observer.onTimerChanged(&other);
    EXPECT_FLOAT_EQ(5.0f, stats.comboTimer);
    observer.expireTimer();
    EXPECT_EQ(1, own.expires);
    EXPECT_FLOAT_EQ(0.0f, stats.comboTimer);
    observer.onSubjectDestroyed(&other);
    EXPECT_EQ(&own, observer.subject());
}

}  // namespace

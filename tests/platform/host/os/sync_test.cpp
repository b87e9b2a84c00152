/*
 * Exercises the host threading primitives: events with auto and manual reset, waits on one event
 * or on a pair, threads created running or suspended, a recursive critical section, the
 * interlocked integer operations and the processor count under an affinity mask. Each thread is
 * given a plain function and a void pointer to a struct or event on the test's own stack, so every
 * test waits on the thread, or on an event it sets, before that stack goes away. Timeouts are in
 * milliseconds: 0 polls, a 20 ms wait shows that something has not happened yet, and 5000 or
 * kWaitForever bound the waits that must succeed.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/host/os/criticalsection.h"
#include "platform/host/os/event.h"
#include "platform/host/os/thread.h"

using namespace host;

// Each case runs the same steps on a fresh event. A clear event refuses a poll and a set lets one
// poll through. Only the manual-reset event lets a second poll through too, because an auto-reset
// event clears itself when a wait takes it.
TEST(Event, AutoResetReleasesOneWaitManualResetStaysSet) {
    struct Case {
        bool manual;
        bool secondWaitSucceeds;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        Event e(c.manual, false);
        EXPECT_FALSE(e.wait(0)) << "a clear event must not be taken";
        e.set();
        EXPECT_TRUE(e.wait(0));
        EXPECT_EQ(e.wait(0), c.secondWaitSucceeds) << "manual=" << c.manual;
        e.reset();
        EXPECT_FALSE(e.wait(0));
    }
}

TEST(Event, InitiallySetAndTimedOutWait) {
    Event e(false, true);
    // The initial set is taken by this first poll and the auto reset clears it, so the 5 ms wait
    // that follows times out.
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(5));
}

// A wait for both succeeds only when both events are set at once, and then takes both. With only
// one of them set it fails and takes neither.
TEST(Event, WaitBothNeedsBothAndTakesBothAutoResetAtOnce) {
    Event a(false, false), b(false, false);
    a.set();
    EXPECT_FALSE(Event::waitBoth(a, b, 0));
    EXPECT_TRUE(a.wait(0)) << "a failed wait for both must not consume the one that was set";
    a.set();
    b.set();
    EXPECT_TRUE(Event::waitBoth(a, b, 0));
    EXPECT_FALSE(a.wait(0));
    EXPECT_FALSE(b.wait(0));
}

TEST(Event, WaitBothWakesWhenTheSecondIsSetFromAnotherThread) {
    // a is manual and starts set, so the helper thread's wait for both hinges on b. The 20 ms wait
    // on the thread shows it is still blocked before b is set, and exit code 7 shows its wait
    // returned true rather than running out its 5000 ms.
    Event a(true, true), b(false, false);
    std::atomic<bool> woke{false};
    struct Arg {
        Event* a;
        Event* b;
        std::atomic<bool>* woke;
    } arg{&a, &b, &woke};
    Thread* t = Thread::create(
        [](void* p) -> uint32_t {
            auto* x = static_cast<Arg*>(p);
            bool ok = Event::waitBoth(*x->a, *x->b, 5000);
            x->woke->store(ok);
            return ok ? 7 : 0;
        },
        &arg, false);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->wait(20));
    b.set();
    ASSERT_TRUE(t->wait(5000));
    uint32_t code = 0;
    EXPECT_TRUE(t->exitCode(code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(woke.load());
    EXPECT_TRUE(a.wait(0)) << "manual-reset stays set after a wait for both";
    delete t;
}

namespace {

// Work for one waiter thread: it waits for first alone, or for first and second together, and woke
// records whether that wait succeeded rather than timed out.
struct NeighbourWait {
    Event* first = nullptr;
    Event* second = nullptr;  // null: a wait for `first` alone
    std::atomic<bool> woke{false};
};

uint32_t neighbourWaitRun(void* p) {
    auto* w = static_cast<NeighbourWait*>(p);
    const bool ok = w->second ? Event::waitBoth(*w->first, *w->second, 5000) : w->first->wait(5000);
    w->woke.store(ok);
    return ok ? 1 : 0;
}

}  // namespace

TEST(Event, NeighbouringEventsWakeTheirOwnWaitersAndOnlyThem) {
    // Events side by side share the conditions their waiters sleep on: a set still
    // reaches its own waiters, single and paired, and leaves the others asleep.
    Event events[6] = {{false, false}, {false, false}, {false, false},
                       {false, false}, {true, false},  {true, false}};
    NeighbourWait waits[6];
    // Waiters 0 to 3 each wait on their own auto-reset event. Waiter 4 waits on the manual event 5
    // and waiter 5 waits on the manual pair 4 and 5, so event 5 has a single waiter and a paired
    // waiter at the same time.
    for (int i = 0; i < 5; ++i) waits[i].first = &events[i == 4 ? 5 : i];
    waits[5].first = &events[4];
    waits[5].second = &events[5];
    Thread* threads[6];
    for (int i = 0; i < 6; ++i) {
        threads[i] = Thread::create(neighbourWaitRun, &waits[i], false);
        ASSERT_NE(threads[i], nullptr);
    }
    // Sets go from the highest index down, so each one lands while lower neighbours still have
    // sleeping waiters that must stay asleep.
    for (int i = 3; i >= 0; --i) {
        events[i].set();
        ASSERT_TRUE(threads[i]->wait(5000)) << "waiter " << i;
        EXPECT_TRUE(waits[i].woke.load());
    }
    EXPECT_FALSE(threads[4]->wait(20)) << "no set of its event yet";
    EXPECT_FALSE(threads[5]->wait(0));
    // This set completes waiter 4's single wait but only half of waiter 5's pair. Event 5 is
    // manual, so it stays set and the later set of event 4 completes the pair.
    events[5].set();
    ASSERT_TRUE(threads[4]->wait(5000));
    EXPECT_TRUE(waits[4].woke.load());
    EXPECT_FALSE(threads[5]->wait(20)) << "a pair waits for both";
    events[4].set();
    ASSERT_TRUE(threads[5]->wait(5000));
    EXPECT_TRUE(waits[5].woke.load());
    for (Thread* t : threads) delete t;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResumeAndKeepsItsPriority) {
    std::atomic<int> ran{0};
    Thread* t = Thread::create(
        [](void* p) -> uint32_t {
            static_cast<std::atomic<int>*>(p)->store(1);
            return 3;
        },
        &ran, true);
    ASSERT_NE(t, nullptr);
    // The priority is set while the thread is still suspended. The 20 ms wait, the failing
    // exitCode and ran still at 0 show that none of the function has run before resume.
    EXPECT_TRUE(t->setPriority(ThreadPriority::BelowNormal));
    EXPECT_FALSE(t->wait(20));
    uint32_t code = 0;
    EXPECT_FALSE(t->exitCode(code));
    EXPECT_EQ(ran.load(), 0);
    t->resume();
    ASSERT_TRUE(t->wait(kWaitForever));
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(t->exitCode(code));
    EXPECT_EQ(code, 3u);
    // The priority read after the thread has exited is still the one set before it started.
    EXPECT_EQ(t->priority(), ThreadPriority::BelowNormal);
    EXPECT_NE(t->id(), currentThreadId());
    delete t;
}

TEST(Thread, HandleClosedWhileTheThreadRuns) {
    struct Events {
        Event release{true, false};
        Event done{true, false};
    } events;
    Thread* t = Thread::create(
        [](void* p) -> uint32_t {
            auto* e = static_cast<Events*>(p);
            e->release.wait();
            e->done.set();
            return 0;
        },
        &events, false);
    ASSERT_NE(t, nullptr);
    delete t;  // the thread keeps running on its own
    events.release.set();
    // The events live on this stack: the thread must be finished with them before the
    // test returns, however slow the machine.
    EXPECT_TRUE(events.done.wait(kWaitForever));
}

TEST(Event, ProcessExitsWhileAThreadStillWaitsOnAnEvent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must end with code 0. A failed thread creation exits with 3, and an exit that
    // hangs is ended by the alarm signal, so either one fails the check. The event is static, so
    // std::exit destroys it while the thread is still parked on it.
    EXPECT_EXIT(
        {
            alarm(5);  // an exit that blocks ends here, by the alarm signal
            static Event never(true, false);
            Thread* t = Thread::create(
                [](void* p) -> uint32_t {
                    static_cast<Event*>(p)->wait();
                    return 0;
                },
                &never, false);
            if (!t) std::_Exit(3);
            sleepMilliseconds(20);  // the thread is parked on the event
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A thread that holds the section can take it again, and it leaves once for each entry, here
// twice.
TEST(CriticalSection, IsRecursive) {
    CriticalSection cs;
    cs.enter();
    EXPECT_TRUE(cs.tryEnter());
    cs.leave();
    cs.leave();
}

// Increment and decrement return the new value, while exchange and exchange-add return the old
// one. Compare-exchange takes the new value before the comparand and returns the old value whether
// or not it swapped.
TEST(Interlocked, ReturnValues) {
    volatile int32_t v = 5;
    EXPECT_EQ(interlockedIncrement(&v), 6);
    EXPECT_EQ(interlockedDecrement(&v), 5);
    EXPECT_EQ(interlockedExchange(&v, 9), 5);
    EXPECT_EQ(interlockedExchangeAdd(&v, 2), 9);
    EXPECT_EQ(interlockedCompareExchange(&v, 1, 4), 11) << "no swap when the comparand differs";
    EXPECT_EQ(v, 11);
    EXPECT_EQ(interlockedCompareExchange(&v, 1, 11), 11);
    EXPECT_EQ(v, 1);
}

TEST(Thread, ProcessorCountIsTheProcessorsThisProcessMayRunOn) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // processorCount follows this process's affinity mask, not the machine's total.
    EXPECT_EQ(host::processorCount(), unsigned(CPU_COUNT(&before)));
    // Held to one processor: one worker is all that can run at once.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned held = host::processorCount();
    // The mask is restored before held is checked, so a failing check cannot leave the rest of the
    // run pinned to one processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(held, 1u);
}

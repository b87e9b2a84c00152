/*
 * Exercises wsWorkerThread, wsThread, wsThreadProxy and the per-thread profile table. The worker
 * is built over recordJob, which writes each job into g_seen under g_seenLock. g_holdWorker lets a
 * test keep the worker inside a job until an event is set. Tests that use the worker clear g_seen
 * before they start, because g_seen is shared by all of them. waitForSeen polls that list with a
 * time limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/os/event.h"
#include "platform/win/core/thread.h"
#include "platform/win/core/threadproxy.h"
#include "platform/win/core/workerthread.h"

namespace {

struct Job {
    uint32_t jobId = 0;
    uint8_t report = 0;
    int value = 0;
};

std::mutex g_seenLock;
std::vector<std::pair<uint32_t, int>> g_seen;
host::Event* g_holdWorker = nullptr;

// The worker calls this once per job. The asserts show that the response reaches it holding the
// job's id, so after the 1000 is added job 1 reports 1001 and job 3 reports 1003.
void recordJob(const Job& job, wsWorkerThreadResponse& response) {
    if (g_holdWorker) g_holdWorker->wait();
    std::lock_guard<std::mutex> guard(g_seenLock);
    g_seen.emplace_back(job.jobId, job.value);
    response.value += 1000;  // the processing function may change the response
}

using Worker = wsWorkerThread<Job, wsWorkerThreadResponse, recordJob>;

// Polls up to 500 times, 2 ms apart, so it waits about one second in all. On timeout it returns
// without a word, and callers then assert the size themselves.
void waitForSeen(size_t n) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> guard(g_seenLock);
            if (g_seen.size() >= n) return;
        }
        host::sleepMilliseconds(2);
    }
}

class CountingThread : public wsThread {
public:
    // The comma operator counts the run and then returns 42, which the priority test reads back as
    // the exit code.
    uint32_t run() override { return ++runs, 42; }
    std::atomic<int> runs{0};
};

}  // namespace

// post hands out ids 1, 2, 3 and 4 in order. The three posts without the wake flag stay
// unprocessed for 20 ms. The fourth post, which wakes the worker, runs all four in posting order.
// Only jobs 1 and 3 have report set, so exactly two responses come back.
TEST(WorkerThread, FirstIdIsOneAndItemsPostedWithoutWakeRunInOrderWithTheNextWake) {
    g_seen.clear();
    Worker worker;
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.post(Job{0, 1, 10}, false), 1u);
    EXPECT_EQ(worker.post(Job{0, 0, 20}, false), 2u);
    EXPECT_EQ(worker.post(Job{0, 1, 30}, false), 3u);
    host::sleepMilliseconds(20);
    {
        std::lock_guard<std::mutex> guard(g_seenLock);
        EXPECT_TRUE(g_seen.empty()) << "items posted without the wake flag must wait";
    }
    EXPECT_EQ(worker.post(Job{0, 0, 40}, true), 4u);
    waitForSeen(4);
    worker.stop();
    ASSERT_EQ(g_seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_seen[i].first, i + 1);
        EXPECT_EQ(g_seen[i].second, static_cast<int>((i + 1) * 10));
    }
    // Only the items that asked for a report answer, with what the function left.
    std::vector<wsWorkerThreadResponse> responses = worker.takeResponses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].value, 1001u);
    EXPECT_EQ(responses[1].value, 1003u);
}

// The first job blocks in recordJob on the hold event. The second is posted while the worker is
// busy, and it must still run once the event is set, rather than being lost because its wake
// arrived mid-pass.
TEST(WorkerThread, PostWhileBusyRunsOneMorePass) {
    g_seen.clear();
    host::Event hold(true, false);
    g_holdWorker = &hold;
    Worker worker;
    ASSERT_TRUE(worker.start());
    worker.post(Job{0, 0, 1}, true);
    host::sleepMilliseconds(10);  // the worker is now inside the first item
    worker.post(Job{0, 0, 2}, true);
    hold.set();
    waitForSeen(2);
    // The hold is cleared before stop so that no later job or test blocks on an event that is
    // about to go out of scope.
    g_holdWorker = nullptr;
    worker.stop();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].second, 2);
}

// stop on a worker that never started, and a second stop, must do nothing. A restart resets the
// job numbering.
TEST(WorkerThread, StopIsIdempotentAndHarmlessBeforeStart) {
    Worker never;
    never.stop();
    never.stop();
    EXPECT_FALSE(never.started());
    Worker worker;
    ASSERT_TRUE(worker.start());
    EXPECT_TRUE(worker.started());
    worker.stop();
    EXPECT_FALSE(worker.started());
    worker.stop();
    // A restarted worker numbers its jobs from 1 again.
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.post(Job{}, false), 1u);
    worker.stop();
}

// Settings 0, 1 and 2 map to below normal, normal and above normal, and any other value (7 here)
// maps to normal. start(true) creates the thread suspended, so a 10 ms wait times out with no run.
// Only resume lets run execute and exit with 42.
TEST(Thread, PriorityMappingAndSuspendedStart) {
    struct Case {
        int32_t setting;
        host::ThreadPriority expected;
    };
    for (Case c : {Case{0, host::ThreadPriority::BelowNormal}, Case{1, host::ThreadPriority::Normal},
                   Case{2, host::ThreadPriority::AboveNormal}, Case{7, host::ThreadPriority::Normal}}) {
        CountingThread t;
        t.priority = c.setting;
        ASSERT_TRUE(t.start(true));
        EXPECT_EQ(t.handle->priority(), c.expected) << c.setting;
        EXPECT_NE(t.threadId, 0u);
        EXPECT_FALSE(t.waitForExit(10)) << "a suspended thread must not run";
        EXPECT_EQ(t.runs.load(), 0);
        t.resume();
        ASSERT_TRUE(t.waitForExit(host::kWaitForever));
        uint32_t code = 0;
        EXPECT_TRUE(t.handle->exitCode(code));
        EXPECT_EQ(code, 42u);
    }
}

namespace {
// Every field is atomic because updateParallel writes it on the proxy thread while the test thread
// reads it.
class ParallelGame : public elGame {
public:
    void init() override {}
    void update(int32_t, float) override {}
    const char* getTitle() override { return "t"; }
    void updateParallel(int32_t steps, float seconds) override {
        calls.fetch_add(1);
        lastSteps = steps;
        lastSeconds = seconds;
        thread = host::currentThreadId();
    }
    std::atomic<int> calls{0};
    std::atomic<int32_t> lastSteps{0};
    std::atomic<float> lastSeconds{0};
    std::atomic<uint32_t> thread{0};
};
}  // namespace

// Each kick is paired with waitDone before its results are read. The static threadIdValue mirrors
// the proxy's thread id. A second stop must be harmless, and neither stop nor destruction may run
// a further update.
TEST(ThreadProxy, KickRunsTheParallelUpdateOnTheProxyThread) {
    ParallelGame game;
    {
        wsThreadProxy proxy(&game);
        EXPECT_EQ(game.calls.load(), 0) << "construction parks the thread without running the update";
        EXPECT_EQ(wsThreadProxy::threadIdValue.load(), proxy.threadId);
        proxy.kick(3, 0.25f);
        proxy.waitDone();
        EXPECT_EQ(game.calls.load(), 1);
        EXPECT_EQ(game.lastSteps.load(), 3);
        EXPECT_FLOAT_EQ(game.lastSeconds.load(), 0.25f);
        EXPECT_EQ(game.thread.load(), proxy.threadId);
        proxy.kick(1, 0.5f);
        proxy.waitDone();
        EXPECT_EQ(game.calls.load(), 2);
        proxy.stop();
        EXPECT_TRUE(proxy.waitForExit(0)) << "stop ends the thread";
        proxy.stop();
    }
    EXPECT_EQ(game.calls.load(), 2) << "stopping must not run another update";
}

// The base elGame::threadProxy runs updateParallel at once on the caller's thread, so waitDone has
// nothing to wait for. A default-constructed proxy with no game only has to return from kick.
TEST(ThreadProxy, InterfaceDefaultIsSynchronous) {
    ParallelGame game;
    elGame::threadProxy proxy(&game);
    proxy.kick(2, 0.1f);
    EXPECT_EQ(game.calls.load(), 1);
    EXPECT_EQ(game.thread.load(), host::currentThreadId());
    proxy.waitDone();
    elGame::threadProxy orphan;
    orphan.kick(1, 0.1f);
}

namespace {
class RecordingSink : public wsProfileSink {
public:
    bool isLoadingRendererRunning() override { return loading; }
    bool profilingSwitch() override { return on; }
    // Each entry is rendered as thread, name, value, value2. A sample {"update", 3, 7} arrives as
    // "update 7 3", so the sample's third field is value and its second is value2.
    void addProfileEntry(int32_t thread, uint32_t value, const char* name, uint32_t value2) override {
        entries.push_back(std::to_string(thread) + " " + name + " " + std::to_string(value) + " " + std::to_string(value2));
    }
    bool loading = false, on = true;
    std::vector<std::string> entries;
};
}  // namespace

TEST(ThreadProfile, PublishHandsSamplesInOrderAndEmptiesTheRecord) {
    RecordingSink sink;
    setThreadProfileSink(&sink);
    wsThreadProfile* table = getThreadProfiles();
    EXPECT_EQ(getThreadProfiles(), table) << "one table";
    struct Case {
        int32_t thread;
        bool loading, on;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, false, true, {"0 update 7 3", "0 physics 9 4"}},
        {0, true, true, {}},    // the game thread publishes nothing while loading frames run
        {1, true, true, {"1 update 7 3", "1 physics 9 4"}},
        {1, false, false, {}},  // switched off: the samples are dropped
    };
    // Thread 0 publishes nothing while the loading renderer runs, and its record is not checked in
    // that case. Thread 1 publishes even then. With the switch off the samples are dropped. In
    // every checked case, publishing empties the samples, zeroes counters[0] and sets enabled to
    // match the switch.
    for (const Case& c : cases) {
        sink.entries.clear();
        sink.loading = c.loading;
        sink.on = c.on;
        wsThreadProfile& p = table[c.thread];
        p.samples = {{"update", 3, 7}, {"physics", 4, 9}};
        p.counters[0] = 5;
        publishThreadProfile(c.thread);
        EXPECT_EQ(sink.entries, c.expected) << c.thread << c.loading << c.on;
        if (!(c.thread == 0 && c.loading)) {
            EXPECT_TRUE(p.samples.empty());
            EXPECT_EQ(p.counters[0], 0u);
            EXPECT_EQ(p.enabled, c.on ? 1 : 0);
        }
        p.clear();
    }
    // With no sink, publishing must do nothing, for a filled thread 0 record as well as for thread
    // 7.
    setThreadProfileSink(nullptr);
    table[0].samples = {{"x", 1, 1}};
    publishThreadProfile(0);  // no sink: nothing happens
    publishThreadProfile(7);
    table[0].clear();
}

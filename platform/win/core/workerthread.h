// A worker thread with a job queue: the owner posts items, the worker wakes, takes the
// whole queue in one exchange and runs `proc` on each item in the order posted.
// WorkItem starts with a 32-bit job id (filled in by post) and has a byte `report`
// asking for a response; Response is a 32-bit record that starts as the job id.
// A WorkItem may also carry a byte `cancelled`: cancelJob sets it, and the worker then
// skips the job (the procedure may read it to stop early).
#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host/os/criticalsection.h"
#include "platform/host/os/event.h"
#include "platform/win/core/thread.h"

struct wsWorkerThreadResponse {
    uint32_t value = 0;
};

template <class WorkItem, class Response, void (*proc)(const WorkItem&, Response&)>
class wsWorkerThread : public wsThread {
public:
    wsWorkerThread() = default;
    ~wsWorkerThread() override { stop(); }

    using wsThread::start;
    bool start() {
        wake = new host::Event(false, false);
        stopFlag = 0;
        nextJobId = 1;
        completedThrough = 0;
        if (!wsThread::start(false)) {
            delete wake;
            wake = nullptr;
            return false;
        }
        return true;
    }

    // Only one thread posts to a given worker: the id is advanced outside the lock.
    uint32_t post(const WorkItem& item, bool wakeWorker) {
        uint32_t id = nextJobId;
        {
            host::CriticalSectionLock guard(jobLock);
            incoming.push_back(item);
            setJobId(incoming.back(), id);
        }
        if (wakeWorker && wake) wake->set();
        nextJobId = id + 1;
        return id;
    }

    // Idempotent: does nothing when the worker was never started or is stopped.
    void stop() {
        if (!wake) return;
        stopFlag = 1;
        wake->set();
        waitForExit(host::kWaitForever);
        delete wake;
        wake = nullptr;
    }

    // Takes the responses gathered so far.
    std::vector<Response> takeResponses() {
        host::CriticalSectionLock guard(responseLock);
        std::vector<Response> out;
        out.swap(responses);
        return out;
    }

    // True once, for a reported job that has finished: its id leaves the finished list.
    // Polled in a loop while a job runs: with nothing finished it answers without
    // the lock, so the poller does not contend with the worker reporting.
    bool isJobDone(uint32_t id) {
        if (finishedCount.load(std::memory_order_acquire) == 0) return false;
        host::CriticalSectionLock guard(responseLock);
        for (size_t i = 0; i < finished.size(); ++i)
            if (finished[i] == id) {
                finished.erase(finished.begin() + static_cast<long>(i));
                finishedCount.store(static_cast<uint32_t>(finished.size()), std::memory_order_release);
                return true;
            }
        return false;
    }

    // Removes a job that has not been taken yet; a job the worker holds is marked
    // cancelled and waited for (busily) until the worker is past it, reported or not.
    // Afterwards nothing of the job runs and its id is gone from the finished list.
    void cancelJob(uint32_t id) {
        bool wait = false;
        {
            host::CriticalSectionLock guard(jobLock);
            for (size_t i = 0; i < incoming.size(); ++i)
                if (jobIdOf(incoming[i]) == id) {
                    incoming.erase(incoming.begin() + static_cast<long>(i));
                    return;
                }
            for (WorkItem& item : working)
                if (jobIdOf(item) == id) {
                    markCancelled(item);
                    wait = true;
                }
        }
        if (wait)
            while (completedThrough.load() < id && !stopFlag) {
            }
        isJobDone(id);
    }

    bool started() const { return wake != nullptr; }
    uint32_t peekNextJobId() const { return nextJobId; }

    uint32_t run() override {
        wake->wait();
        while (!stopFlag) {
            {
                host::CriticalSectionLock guard(jobLock);
                working.clear();
                std::swap(working, incoming);
            }
            for (const WorkItem& item : working) {
                Response response{};
                setResponse(response, jobIdOf(item));
                bool cancelled = isCancelled(item);
                if (!cancelled) proc(item, response);
                if (item.report && !cancelled) {
                    host::CriticalSectionLock guard(responseLock);
                    responses.push_back(response);
                    finished.push_back(jobIdOf(item));
                    finishedCount.store(static_cast<uint32_t>(finished.size()), std::memory_order_release);
                }
                completedThrough.store(jobIdOf(item));
            }
            wake->wait();
        }
        return 0;
    }

private:
    static void setJobId(WorkItem& item, uint32_t id) { item.jobId = id; }
    static uint32_t jobIdOf(const WorkItem& item) { return item.jobId; }
    static void setResponse(Response& r, uint32_t id) { r.value = id; }
    static void markCancelled(WorkItem& item) {
        if constexpr (requires { item.cancelled; }) __atomic_store_n(&item.cancelled, 1, __ATOMIC_SEQ_CST);
    }
    static bool isCancelled(const WorkItem& item) {
        if constexpr (requires { item.cancelled; })
            return __atomic_load_n(&item.cancelled, __ATOMIC_SEQ_CST) != 0;
        else
            return false;
    }

    host::Event* wake = nullptr;
    std::atomic<uint8_t> stopFlag{0};
    host::CriticalSection jobLock;
    host::CriticalSection responseLock;
    std::vector<WorkItem> incoming;
    std::vector<WorkItem> working;
    std::vector<Response> responses;
    std::vector<uint32_t> finished;
    std::atomic<uint32_t> finishedCount{0};  // finished.size(), written under responseLock
    std::atomic<uint32_t> completedThrough{0};
    uint32_t nextJobId = 1;
    uint8_t flag = 0;
};

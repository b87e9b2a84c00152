// A worker thread with a job queue: the owner posts items, the worker wakes, takes the
// whole queue in one exchange and runs `proc` on each item in the order posted.
// WorkItem starts with a 32-bit job id (filled in by post) and has a byte `report`
// asking for a response; Response is a 32-bit record that starts as the job id.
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
                proc(item, response);
                if (item.report) {
                    host::CriticalSectionLock guard(responseLock);
                    responses.push_back(response);
                }
            }
            wake->wait();
        }
        return 0;
    }

private:
    static void setJobId(WorkItem& item, uint32_t id) { item.jobId = id; }
    static uint32_t jobIdOf(const WorkItem& item) { return item.jobId; }
    static void setResponse(Response& r, uint32_t id) { r.value = id; }

    host::Event* wake = nullptr;
    std::atomic<uint8_t> stopFlag{0};
    host::CriticalSection jobLock;
    host::CriticalSection responseLock;
    std::vector<WorkItem> incoming;
    std::vector<WorkItem> working;
    std::vector<Response> responses;
    uint32_t nextJobId = 1;
    uint8_t flag = 0;
};

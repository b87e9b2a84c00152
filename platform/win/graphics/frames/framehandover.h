// The hand-over of the two frame records between the recording side (the
// game thread, or the loading-screen renderer while it runs) and the render
// thread, and the commands that travel through the same events.
//
// Buffer i goes: recording side waits for frameFree[i], records, resets
// frameFree[i] and signals frameReady[i]; the render thread waits for
// frameReady[i], draws (or runs the pending command) and signals frameFree[i].
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/host/os/event.h"

struct wsFrameRecord;
struct wsRenderCommand;

class wsFrameHandOver {
public:
    wsFrameHandOver();
    wsFrameHandOver(const wsFrameHandOver&) = delete;
    wsFrameHandOver& operator=(const wsFrameHandOver&) = delete;

    // --- Recording side (any thread but the render thread) ---

    // Waits for buffer i to be free (unless a stop was requested) and returns
    // the number of refreshes the previous frame from it lasted (0 for a
    // buffer never drawn).
    uint32_t waitForBuffer(uint32_t i);
    // Hands record i to the render thread.
    void submit(uint32_t i, wsFrameRecord* record);

    // Runs `command` on the render thread once both buffers are idle and
    // returns its result; false at once when a stop was requested.
    bool sendCommand(wsRenderCommand& command);

    // --- Render thread ---

    enum class Work { stopped, command, frame };
    // Waits for the next buffer (or command). `stopped` when a stop was
    // requested; no event is waited on then.
    Work waitForWork();
    // The same with a time-out: false (and nothing taken) when nothing
    // arrived in time.
    bool waitForWork(uint32_t timeoutMs, Work& work);
    wsRenderCommand* command() const { return pendingCommand; }
    wsFrameRecord* frame() const { return frameRecords[renderIndex.load()]; }
    // Ends a command: its result goes back to the sender, which runs on.
    // The buffer index does not advance.
    void finishCommand(bool result);
    // The refreshes the frame just drawn lasted.
    void recordIntervals(uint32_t intervals);
    // Ends a frame (drawn or not): moves to the other buffer and frees the
    // one just left.
    void finishFrame();

    // At exit, on the render thread: sets the stop flag and both frameFree
    // events so that a recording side blocked on a buffer runs on.
    void requestStop();
    // Sets the stop flag only (the stop command does this on the render
    // thread; the sender is freed by finishCommand).
    void markStopped() { stopRequested.store(true); }
    bool isStopRequested() const { return stopRequested.load(); }
    // After shutdown: the events back to their starting state.
    void clearStop() { stopRequested.store(false); }

    // Records handed over and finished (drawn or skipped) that asked for a
    // picture: a recording side that must not go on before its picture is
    // taken waits for the second to reach the first.
    uint32_t picturesSubmitted() const { return picturesIn.load(); }
    uint32_t picturesFinished() const { return picturesOut.load(); }

    uint32_t intervals(uint32_t i) const { return intervalsTaken[i & 1].load(); }
    uint32_t lastIntervalCount() const { return lastIntervals.load(); }
    uint32_t currentIndex() const { return renderIndex.load(); }

    host::Event frameReady[2];
    host::Event frameFree[2];

private:
    wsFrameRecord* frameRecords[2] = {nullptr, nullptr};
    std::atomic<uint32_t> renderIndex{0};
    std::atomic<uint32_t> intervalsTaken[2] = {0, 0};
    std::atomic<uint32_t> lastIntervals{1};
    std::atomic<bool> stopRequested{false};
    std::atomic<uint32_t> picturesIn{0};
    std::atomic<uint32_t> picturesOut{0};
    wsRenderCommand* pendingCommand = nullptr;
    bool commandResult = false;
};

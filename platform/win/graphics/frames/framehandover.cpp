#include "platform/win/graphics/frames/framehandover.h"

#include "platform/win/graphics/frames/framerecord.h"

namespace {
bool asksForPicture(const wsFrameRecord* record) {
    return record && (record->screenshotRequested || record->captureRequested);
}
}  // namespace

wsFrameHandOver::wsFrameHandOver()
    : frameReady{host::Event(false, false), host::Event(false, false)},
      frameFree{host::Event(true, true), host::Event(true, true)} {}

uint32_t wsFrameHandOver::waitForBuffer(uint32_t i) {
    i &= 1;
    if (!stopRequested.load()) frameFree[i].wait();
    return intervalsTaken[i].load();
}

void wsFrameHandOver::submit(uint32_t i, wsFrameRecord* record) {
    i &= 1;
    frameRecords[i] = record;
    if (asksForPicture(record)) picturesIn.fetch_add(1);
    frameFree[i].reset();
    frameReady[i].set();
}

bool wsFrameHandOver::sendCommand(wsRenderCommand& command) {
    if (stopRequested.load()) return false;
    // Both buffers idle: the render thread waits on frameReady[renderIndex].
    host::Event::waitBoth(frameFree[0], frameFree[1]);
    // A stop that freed the buffers leaves nobody to run the command.
    if (stopRequested.load()) return false;
    uint32_t i = renderIndex.load();
    commandResult = false;
    pendingCommand = &command;
    frameFree[i].reset();
    // A stop that set the events before the reset above would be undone by
    // it and leave this thread waiting for ever; the stop flag is stored
    // before those events are set, so it is seen here.
    if (stopRequested.load()) {
        pendingCommand = nullptr;
        frameFree[i].set();
        return false;
    }
    frameReady[i].set();
    frameFree[i].wait();
    // The render thread cleared the command when it ran it.
    return commandResult;
}

wsFrameHandOver::Work wsFrameHandOver::waitForWork() {
    Work work = Work::stopped;
    waitForWork(host::kWaitForever, work);
    return work;
}

bool wsFrameHandOver::waitForWork(uint32_t timeoutMs, Work& work) {
    if (stopRequested.load()) {
        work = Work::stopped;
        return true;
    }
    if (!frameReady[renderIndex.load()].wait(timeoutMs)) return false;
    work = pendingCommand ? Work::command : Work::frame;
    return true;
}

void wsFrameHandOver::finishCommand(bool result) {
    commandResult = result;
    pendingCommand = nullptr;
    frameFree[renderIndex.load()].set();
}

void wsFrameHandOver::recordIntervals(uint32_t count) {
    intervalsTaken[renderIndex.load()].store(count);
    lastIntervals.store(count);
}

void wsFrameHandOver::finishFrame() {
    uint32_t left = renderIndex.load();
    if (asksForPicture(frameRecords[left])) picturesOut.fetch_add(1);
    renderIndex.store(left ^ 1);
    frameFree[left].set();
}

void wsFrameHandOver::requestStop() {
    stopRequested.store(true);
    frameFree[0].set();
    frameFree[1].set();
}

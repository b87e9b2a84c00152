/*
 * Runs one step of the render thread. It waits up to timeoutMs for handed-over work, then either
 * runs a command and reports its result, or draws a frame and, once it is drawn, paces it and
 * records the interval count. Every handed-over frame is finished, even a skipped or null one.
 */
#include "platform/win/graphics/renderframe.h"

#include "platform/win/graphics/framerecord.h"

void renderOneFrame(wsFrameHandOver& handOver, wsFramePacer& pacer, wsPacingClock& clock,
                    wsFrameExecutor& executor, uint32_t timeoutMs) {
    wsFrameHandOver::Work work = wsFrameHandOver::Work::stopped;
    if (!handOver.waitForWork(timeoutMs, work)) return;
    switch (work) {
    case wsFrameHandOver::Work::stopped:
        return;
    case wsFrameHandOver::Work::command:
        handOver.finishCommand(executor.executeCommand(*handOver.command()));
        return;
    case wsFrameHandOver::Work::frame:
        break;
    }
    wsFrameRecord* frame = handOver.frame();
    if (frame && !frame->skip && executor.drawFrame(*frame)) {
        uint32_t k = pacer.pace(executor.displayInterval(), executor.holdsHalfSpeed(*frame), clock);
        handOver.recordIntervals(k);
    }
    handOver.finishFrame();
}

/*
 * Runs one pass of the render thread: it waits up to timeoutMs for work, then either runs a
 * command and reports its result, or draws a frame, records the intervals it held and frees its
 * buffer.
 */
#include "platform/win/graphics/frames/renderframe.h"

#include "platform/host/os/fixedstep.h"
#include "platform/win/graphics/frames/framerecord.h"

void renderOneFrame(wsFrameHandOver& handOver, wsFramePacer& pacer, wsPacingClock& clock,
                    wsFrameExecutor& executor, uint32_t timeoutMs) {
    wsFrameHandOver::Work work = wsFrameHandOver::Work::stopped;
    // A time-out returns at once: no command is finished and no buffer is freed.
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
    // A skipped frame, or one that ended without a present, records no intervals, but finishFrame
    // below still frees its buffer.
    if (frame && !frame->skip && executor.drawFrame(*frame)) {
        // With the fixed-step switch nothing waits for the display.
        const host::FixedStep& fixed = host::fixedStep();
        // k comes from the fixed-step count when that switch is on, otherwise from the pacer,
        // given the display interval and the half-speed hold.
        uint32_t k = fixed.on ? fixed.steps : pacer.pace(executor.displayInterval(), executor.holdsHalfSpeed(*frame), clock);
        handOver.recordIntervals(k);
    }
    handOver.finishFrame();
}

// The frame loop of the render thread: one call executes one recorded frame
// (or one command), then paces the display. What a frame draws is the
// executor's; the order of waits, signals and interval counts is here.
#pragma once

#include <cstdint>

#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/frames/framepacing.h"

struct wsFrameRecord;
struct wsRenderCommand;

class wsFrameExecutor {
public:
    virtual ~wsFrameExecutor() = default;
    virtual bool executeCommand(wsRenderCommand& command) = 0;
    // Draws and presents one frame; false when the frame ended without a
    // present (device lost, or its resources could not be recreated), so it
    // is not paced and its buffer keeps its interval count.
    virtual bool drawFrame(wsFrameRecord& frame) = 0;
    virtual float displayInterval() const = 0;
    // True when this frame is held to at least two refreshes: the level
    // allows half speed, the option is on and it is not a loading frame.
    virtual bool holdsHalfSpeed(const wsFrameRecord& frame) const = 0;
};

// One render pass: nothing once a stop was requested; otherwise waits for
// the next buffer, runs a pending command (index unchanged) or draws the
// frame (a skipped frame is released without drawing) and frees the buffer.
// With a time-out, a pass in which nothing arrived does nothing, so the
// caller can pump messages and see a game thread that has ended.
void renderOneFrame(wsFrameHandOver& handOver, wsFramePacer& pacer, wsPacingClock& clock,
                    wsFrameExecutor& executor, uint32_t timeoutMs = host::kWaitForever);

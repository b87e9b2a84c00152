// Pieces of the render pass shared with the command execution: the device
// check with loss and reset, the release and recreation of default-pool
// resources, and the drawing of one recorded frame.
#pragma once

class wsRenderDevice;
class wsPacingClock;
struct wsFrameRecord;

// Releases every default-pool resource (listeners, targets, the shared
// geometry buffer); the device counts as lost afterwards.
void releaseDefaultPoolResources(wsRenderDevice& rd);
// Recreates them after a reset; false leaves the device marked lost with
// resources missing, so no frame draws until a later retry succeeds.
bool recreateDefaultPoolResources(wsRenderDevice& rd);
// Makes the shared geometry buffer for the current device.
bool createGeometryBuffer(wsRenderDevice& rd);
// Handles loss and reset before a frame; true when the frame may draw.
bool checkDevice(wsRenderDevice& rd, wsPacingClock& clock);
// The render pass's drawing of a frame's views: begins the scene, clears
// the colour target to the frame's clear colour, runs the passes and copies
// the scene into the back buffer (kept in savedBackBuffer); the scene stays
// begun for what is drawn over the game area.
void drawRecordedViews(wsRenderDevice& rd, wsFrameRecord& frame);
// Draws and presents one frame; false when it ended without a present.
bool drawRecordedFrame(wsRenderDevice& rd, wsFrameRecord& frame, wsPacingClock& clock);

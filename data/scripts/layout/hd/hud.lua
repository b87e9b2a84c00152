-- Sample layout of HUD and menu elements, placed in the safe frame.
layouts = {
  { name = "generic", positionAsPixel = { 140, 90 }, dimsAsPixel = { 200, 40 }, h_align = 0, v_align = 0, relativeTo = "safeframe" },
  { name = "goal", positionAsPixel = { -120, 90 }, dimsAsPixel = { 260, 90 }, h_align = 2, v_align = 0, relativeTo = "safeframe" },
  { name = "compass", positionAsPixel = { 0, 0 }, dimsAsPixel = { 128, 128 }, h_align = 1, v_align = 0, relativeTo = "safeframe" },
  -- The speedometer's dial reaches 114 right of and 78 below its position (its
  -- plates are 227 x 155, centred): it stands that far inside the safe frame's corner.
  { name = "speedo", positionAsPixel = { -120, -80 }, dimsAsPixel = { 220, 110 }, h_align = 2, v_align = 2, relativeTo = "safeframe" },
  -- The points log, the race meters and the button prompt; sprite elements carry
  -- their rectangle on the sheet (offset and size in sheet pixels).
  -- The points log's entries reach from 330 left of this position (its left frame
  -- pieces) to about 460 right of it (the multiplier and grace rings), so it
  -- stands well in from the safe frame's right edge.
  { name = "logBacking", positionAsPixel = { -400, 20 }, dimsAsPixel = { 400, 40 }, h_align = 2, v_align = 0, relativeTo = "safeframe" },
  { name = "tireHeat", positionAsPixel = { 0, 0 }, dimsAsPixel = { 128, 128 }, h_align = 0, v_align = 0 },
  -- The tokens' panel (248 x 155, its middle right edge on its position) stands
  -- below the goal panel, whose plates reach 168 below the safe frame's top, and
  -- well above the speedometer.
  { name = "tokens", positionAsPixel = { 0, 260 }, dimsAsPixel = { 248, 155 }, h_align = 2, v_align = 0, relativeTo = "safeframe" },
  { name = "tk_backing", positionAsPixel = { 0, 260 }, dimsAsPixel = { 248, 155 }, h_align = 2, v_align = 0, relativeTo = "safeframe",
    offsetAsPixel = { 0, 178 }, sizeAsPixel = { 248, 155 } },
  { name = "wheelieBalance", positionAsPixel = { 40, 0 }, dimsAsPixel = { 72, 268 }, h_align = 0, v_align = 1, relativeTo = "safeframe" },
  { name = "pa_frame", positionAsPixel = { 0, -60 }, dimsAsPixel = { 200, 48 }, h_align = 1, v_align = 2, relativeTo = "safeframe",
    offsetAsPixel = { 260, 64 }, sizeAsPixel = { 200, 48 } },
  { name = "pa_specialframe", positionAsPixel = { 0, -120 }, dimsAsPixel = { 120, 120 }, h_align = 1, v_align = 2, relativeTo = "safeframe",
    offsetAsPixel = { 480, 64 }, sizeAsPixel = { 120, 120 } },
  { name = "pa_specialframe_keyboard", positionAsPixel = { 0, -120 }, dimsAsPixel = { 180, 120 }, h_align = 1, v_align = 2, relativeTo = "safeframe",
    offsetAsPixel = { 480, 64 }, sizeAsPixel = { 180, 120 } },
  { name = "pa_icon", positionAsPixel = { -70, -60 }, dimsAsPixel = { 40, 40 }, h_align = 1, v_align = 2, relativeTo = "safeframe" },
  { name = "pa_specialicon", positionAsPixel = { 0, -120 }, dimsAsPixel = { 40, 40 }, h_align = 1, v_align = 2, relativeTo = "safeframe" },
  { name = "pa_txtdeploy", positionAsPixel = { 20, -60 }, dimsAsPixel = { 160, 30 }, h_align = 1, v_align = 2, relativeTo = "safeframe" },
  { name = "pa_txtdetach", positionAsPixel = { 20, -60 }, dimsAsPixel = { 160, 30 }, h_align = 1, v_align = 2, relativeTo = "safeframe" },
  { name = "hs_name", positionAsPixel = { 0, 0 }, dimsAsPixel = { 300, 40 }, h_align = 0, v_align = 2, relativeTo = "safeframe" },
  { name = "hso_name", positionAsPixel = { 0, -50 }, dimsAsPixel = { 300, 40 }, h_align = 2, v_align = 2, relativeTo = "safeframe" },
  { name = "mi2_panel", positionAsPixel = { 0, 0 }, dimsAsPixel = { 400, 200 }, h_align = 1, v_align = 1, relativeTo = "safeframe" },
  { name = "countdown_prompt", positionAsPercent = { 0, 0.3 }, relativeTo = "safeframe", h_align = 1, v_align = 1 },
}

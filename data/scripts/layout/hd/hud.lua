-- Sample layout of HUD and menu elements, placed in the safe frame.
layouts = {
  { name = "generic", positionAsPixel = { 140, 90 }, dimsAsPixel = { 200, 40 }, h_align = 0, v_align = 0, relativeTo = "safeframe" },
  { name = "goal", positionAsPixel = { -120, 90 }, dimsAsPixel = { 260, 90 }, h_align = 2, v_align = 0, relativeTo = "safeframe" },
  { name = "compass", positionAsPixel = { 0, 0 }, dimsAsPixel = { 128, 128 }, h_align = 1, v_align = 0, relativeTo = "safeframe" },
  { name = "speedo", positionAsPixel = { 0, 0 }, dimsAsPixel = { 220, 110 }, h_align = 2, v_align = 2, relativeTo = "safeframe" },
  { name = "hs_name", positionAsPixel = { 0, 0 }, dimsAsPixel = { 300, 40 }, h_align = 0, v_align = 2, relativeTo = "safeframe" },
  { name = "hso_name", positionAsPixel = { 0, -50 }, dimsAsPixel = { 300, 40 }, h_align = 2, v_align = 2, relativeTo = "safeframe" },
  { name = "mi2_panel", positionAsPixel = { 0, 0 }, dimsAsPixel = { 400, 200 }, h_align = 1, v_align = 1, relativeTo = "safeframe" },
  { name = "countdown_prompt", positionAsPercent = { 0, 0.3 }, relativeTo = "safeframe", h_align = 1, v_align = 1 },
}

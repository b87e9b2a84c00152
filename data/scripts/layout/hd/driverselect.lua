-- Sample layout of the driver select's licence page, in back-buffer pixels.
layouts = {
  { name = "ds_pips", positionAsPixel = { 640, 600 }, dimsAsPixel = { 100, 20 }, h_align = 0, v_align = 0 },
  { name = "ds_iconsplash", positionAsPixel = { 900, 150 }, dimsAsPixel = { 128, 128 }, h_align = 0, v_align = 0 },
  { name = "ds_drivertag", positionAsPixel = { 900, 300 }, dimsAsPixel = { 256, 64 }, h_align = 0, v_align = 0 },
  { name = "ds_licbase", positionAsPixel = { 960, 360 }, dimsAsPixel = { 400, 250 }, h_align = 0, v_align = 0 },
  { name = "ds_licawardstext", positionAsPixel = { 1000, 420 }, dimsAsPixel = { 200, 30 }, h_align = 0, v_align = 0 },
  { name = "ds_licawardstextcurrent", positionAsPixel = { 1040, 460 }, dimsAsPixel = { 80, 30 }, h_align = 0, v_align = 0 },
  { name = "ds_licawardstexttotal", positionAsPixel = { 1050, 460 }, dimsAsPixel = { 80, 30 }, h_align = 0, v_align = 0 },
}

-- Sample layout of the driver select's licence page, in back-buffer pixels. The
-- card, skull and bars name their pieces of the licence sheet in its pixels.
-- The emblem and the name tag (both tilted as they rest) stand side by side
-- above the card, clear of its top edge.
layouts = {
  { name = "ds_pips", positionAsPixel = { 640, 560 }, dimsAsPixel = { 100, 20 }, h_align = 0, v_align = 0 },
  { name = "ds_iconsplash", positionAsPixel = { 834, 82 }, dimsAsPixel = { 128, 128 }, h_align = 0, v_align = 0 },
  { name = "ds_drivertag", positionAsPixel = { 1118, 138 }, dimsAsPixel = { 256, 64 }, h_align = 0, v_align = 0 },
  { name = "ds_licbase", positionAsPixel = { 960, 390 }, dimsAsPixel = { 512, 320 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 0, 0 }, sizeAsPixel = { 512, 320 } },
  { name = "ds_licskull", positionAsPixel = { 780, 330 }, dimsAsPixel = { 64, 64 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 0, 320 }, sizeAsPixel = { 128, 128 } },
  { name = "ds_licbarvis0", positionAsPixel = { 860, 300 }, dimsAsPixel = { 256, 16 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 128, 320 }, sizeAsPixel = { 256, 16 } },
  { name = "ds_licbarvis1", positionAsPixel = { 860, 325 }, dimsAsPixel = { 256, 16 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 128, 320 }, sizeAsPixel = { 256, 16 } },
  { name = "ds_licbarvis2", positionAsPixel = { 860, 350 }, dimsAsPixel = { 256, 16 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 128, 320 }, sizeAsPixel = { 256, 16 } },
  { name = "ds_licbarvis3", positionAsPixel = { 860, 375 }, dimsAsPixel = { 256, 16 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 128, 320 }, sizeAsPixel = { 256, 16 } },
  { name = "ds_licbarvis4", positionAsPixel = { 860, 400 }, dimsAsPixel = { 256, 16 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 128, 320 }, sizeAsPixel = { 256, 16 } },
  { name = "ds_licbarvis5", positionAsPixel = { 860, 425 }, dimsAsPixel = { 256, 16 }, h_align = 0, v_align = 0,
    offsetAsPixel = { 128, 320 }, sizeAsPixel = { 256, 16 } },
  { name = "ds_licawardstext", positionAsPixel = { 1000, 470 }, dimsAsPixel = { 200, 30 }, h_align = 0, v_align = 0 },
  { name = "ds_licawardstextcurrent", positionAsPixel = { 1040, 510 }, dimsAsPixel = { 80, 30 }, h_align = 0, v_align = 0 },
  { name = "ds_licawardstexttotal", positionAsPixel = { 1050, 510 }, dimsAsPixel = { 80, 30 }, h_align = 0, v_align = 0 },
}

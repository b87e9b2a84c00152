-- Sample layout of the vehicle select's paint shop, in back-buffer pixels. The
-- panel stands on the left of the garage's front, the car turns on its right.
-- The tab column's height is the spacing of its four tabs, the swatch row's
-- width the spacing of its six swatches. The pieces of the panel are cut out
-- of the driver colour's "Paintshop_Cutup" sheet (512 x 512): the border, the
-- lock's corner and its two frames (open, shut), the large lock, the tab
-- column's two cells (a livery, the custom paint) and the swatch row's ring
-- that marks the chosen swatch.
layouts = {
  { name = "vs_paintshopborder", positionAsPixel = { 235, 360 }, dimsAsPixel = { 290, 480 }, h_align = 0, v_align = 0, offsetAsPixel = { 0, 0 }, sizeAsPixel = { 290, 480 } },
  { name = "vs_unlockcorner", positionAsPixel = { 350, 200 }, dimsAsPixel = { 64, 64 }, h_align = 0, v_align = 0, offsetAsPixel = { 336, 0 }, sizeAsPixel = { 64, 64 } },
  { name = "vs_unlockicon", positionAsPixel = { 350, 200 }, dimsAsPixel = { 48, 48 }, h_align = 0, v_align = 0, offsetAsPixel = { 416, 0 }, sizeAsPixel = { 64, 128 } },
  { name = "vs_largelockicon", positionAsPixel = { 900, 420 }, dimsAsPixel = { 128, 128 }, h_align = 0, v_align = 0, offsetAsPixel = { 336, 144 }, sizeAsPixel = { 128, 128 } },
  { name = "vs_swatchborder", positionAsPixel = { 145, 370 }, dimsAsPixel = { 72, 76 }, h_align = 0, v_align = 0, offsetAsPixel = { 336, 288 }, sizeAsPixel = { 128, 64 } },
  { name = "vs_swatchfill", positionAsPixel = { 145, 370 }, dimsAsPixel = { 64, 64 }, h_align = 0, v_align = 0 },
  { name = "vs_paintswatchborder", positionAsPixel = { 235, 560 }, dimsAsPixel = { 44, 50 }, h_align = 0, v_align = 0, offsetAsPixel = { 336, 368 }, sizeAsPixel = { 56, 56 } },
  { name = "vs_vehiclenametext", positionAsPixel = { 115, 160 }, dimsAsPixel = { 240, 40 }, h_align = 0, v_align = 0 },
  { name = "vs_vehicleliverytext", positionAsPixel = { 115, 200 }, dimsAsPixel = { 240, 40 }, h_align = 0, v_align = 0 },
}

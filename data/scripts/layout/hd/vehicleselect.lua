-- Sample layout of the vehicle select's paint shop, in back-buffer pixels. The
-- tab column's height is the spacing of its four tabs, the swatch row's width
-- the spacing of its six swatches. The names and the lock stand on the garage's
-- front, below its top edge, where the paint shop's camera sees the wall behind
-- them (above it there is only the dark of the view).
layouts = {
  { name = "vs_paintshopborder", positionAsPixel = { 250, 360 }, dimsAsPixel = { 360, 520 }, h_align = 0, v_align = 0 },
  { name = "vs_unlockcorner", positionAsPixel = { 440, 270 }, dimsAsPixel = { 64, 64 }, h_align = 0, v_align = 0 },
  { name = "vs_unlockicon", positionAsPixel = { 440, 270 }, dimsAsPixel = { 48, 48 }, h_align = 0, v_align = 0 },
  { name = "vs_largelockicon", positionAsPixel = { 640, 300 }, dimsAsPixel = { 128, 128 }, h_align = 0, v_align = 0 },
  { name = "vs_swatchborder", positionAsPixel = { 150, 360 }, dimsAsPixel = { 72, 80 }, h_align = 0, v_align = 0 },
  { name = "vs_swatchfill", positionAsPixel = { 150, 360 }, dimsAsPixel = { 64, 64 }, h_align = 0, v_align = 0 },
  { name = "vs_paintswatchborder", positionAsPixel = { 280, 560 }, dimsAsPixel = { 52, 52 }, h_align = 0, v_align = 0 },
  { name = "vs_vehiclenametext", positionAsPixel = { 200, 240 }, dimsAsPixel = { 300, 40 }, h_align = 0, v_align = 0 },
  { name = "vs_vehicleliverytext", positionAsPixel = { 200, 280 }, dimsAsPixel = { 300, 40 }, h_align = 0, v_align = 0 },
}

-- Sample layout of the hot-seat name banner ("hs_"), the hot-seat caption
-- ("hso_") and the second touch overlay's regions ("mi2_"), placed on a
-- 1280 x 720 screen. Cells are in pixels of each element's texture.
local function at(name, x, y, w, h, cx, cy, cw, ch)
  return { name = name, relativeTo = "screen", h_align = 0, v_align = 0,
           positionAsPixel = { x, y }, dimsAsPixel = { w, h },
           offsetAsPixel = { cx or 0, cy or 0 }, sizeAsPixel = { cw or w, ch or h } }
end

layouts = {
  -- The banner: backing, accent and end cap run left of the name's right edge.
  at("hs_backing", 470, 76, 400, 48, 0, 0, 400, 48),
  at("hs_backingAccent", 470, 100, 400, 16, 0, 64, 400, 16),
  at("hs_BGEndCap", 486, 76, 32, 48, 416, 0, 32, 48),
  at("hs_graphic", 108, 76, 64, 64, 0, 0, 64, 64),
  at("hs_text", 450, 76, 300, 40),
  -- The caption across the middle of the screen.
  at("hso_textBacking", 640, 300, 512, 96, 0, 128, 512, 96),
  at("hso_textBorder", 640, 300, 512, 100, 0, 240, 512, 8),
  at("hso_textSegment1", 640, 300, 48, 16, 528, 0, 48, 16),
  at("hso_textSegment2", 640, 300, 48, 16, 592, 0, 48, 16),
  at("hso_textSegment3", 640, 300, 48, 16, 656, 0, 48, 16),
  at("hso_textGraphic", 600, 300, 64, 64, 0, 0, 64, 64),
  at("hso_textValue", 640, 300, 632, 48),
  -- The touch regions: half sizes as dims, looks on "mobile_add" / "mobile_alpha".
  at("mi2_glow", 0, 0, 64, 64, 896, 0, 64, 64),
  at("mi2_touchleft", 160, 520, 120, 150, 0, 0, 128, 256),
  at("mi2_touchright", 1120, 520, 120, 150, 128, 0, 128, 256),
  at("mi2_touchhandbrakeleft", 160, 520, 120, 150, 256, 0, 128, 256),
  at("mi2_touchhandbrakeright", 1120, 520, 120, 150, 384, 0, 128, 256),
  at("mi2_touchaircenterctrl", 640, 380, 300, 240),
  at("mi2_brake", 640, 680, 120, 30),
  at("mi2_touchairtrickoneleft", 80, 160, 60, 40, 0, 512, 120, 80),
  at("mi2_touchairtricktwoleft", 80, 260, 60, 40, 128, 512, 120, 80),
  at("mi2_touchairtrickthreeleft", 80, 360, 60, 40, 256, 512, 120, 80),
  at("mi2_touchairtrickfourleft", 80, 460, 60, 40, 384, 512, 120, 80),
  at("mi2_touchairtrickoneright", 1200, 160, 60, 40, 512, 512, 120, 80),
  at("mi2_touchairtricktworight", 1200, 260, 60, 40, 640, 512, 120, 80),
  at("mi2_touchairtrickthreeright", 1200, 360, 60, 40, 768, 512, 120, 80),
  at("mi2_touchairtrickfourright", 1200, 460, 60, 40, 896, 512, 120, 80),
}

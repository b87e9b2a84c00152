-- The lens flare: a glow at the sun (type 0), a streak (type 2 with its
-- second texture) and rings along the flare line.
hd = {
  { type = 0, dir = "misc/flare", tex = "sun", scale = 1.0, offset = 0.0, colour = {255, 250, 230, 255} },
  { type = 2, dir = "misc/flare", tex = "streak", sdir = "misc/flare", stex = "streak_mask", scale = 2.0, offset = 0.0, colour = {255, 240, 200} },
  { type = 1, dir = "misc/flare", tex = "ring", scale = 0.4, offset = 0.5, colour = {200, 220, 255} },
  { type = 1, dir = "misc/flare", tex = "ring", scale = 0.25, offset = 1.2, colour = {255, 200, 160} },
}

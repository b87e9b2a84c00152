-- Start positions per grid name: eight {x, y, z} each, slot 0 the pole.
startingGrids = {
  default = {
    {0, 0, 0}, {4, 0, -6}, {-4, 0, -6}, {0, 0, -12},
    {4, 0, -18}, {-4, 0, -18}, {0, 0, -24}, {4, 0, -30},
  },
  -- The loop level.
  tst_e1 = {
    {0, 0.5, 0}, {3, 0.5, -5}, {-3, 0.5, -5}, {0, 0.5, -10},
    {3, 0.5, -15}, {-3, 0.5, -15}, {0, 0.5, -20}, {3, 0.5, -25},
  },
  -- The straight level: side by side across the strip.
  tst_d1 = {
    {-6, 0.5, 0}, {-2, 0.5, 0}, {2, 0.5, 0}, {6, 0.5, 0},
    {-6, 0.5, -8}, {-2, 0.5, -8}, {2, 0.5, -8}, {6, 0.5, -8},
  },
}

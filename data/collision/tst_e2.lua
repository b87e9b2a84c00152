-- The ground of the second sample level: a flat field and a raised ramp
-- that starts switched off.
collision = {
  { name = "ground", active = true },
  { name = "ramp", active = false },
}

-- The game's sound table: each key is the name game code plays a sound by.
--   name    wave-batch sound ("<folder>/<entry>", the folder under audio/)
--   volume  0..1 (missing reads 0)
--   min3d / max3d  distances of positional sounds (0 and 100 when missing)
--   pitch   octaves (played sounds only)
--   group   audio group mask: 1 menu, 8 voice-over, 16 car, 32 impacts, 64 ambience,
--           128 pickups, 256 flames and launcher
--   frame   animation frame (30 per second) at which an animated obstacle plays it
--   looped  true for loops
audio = {
  resultsPass = { name = "SFX/ResultsPass", volume = 0.9, group = 1 },
  resultsFail = { name = "SFX/ResultsFail", volume = 0.9, group = 1 },
  tally = { name = "UI/MenuNav", volume = 0.7, pitch = 0.5, group = 128 },
  -- The points log: the multiplier rising, an entry appearing, a chain banked.
  chainMult = { name = "UI/MenuSelect", volume = 0.8, pitch = 0.5, group = 1 },
  msgAppear = { name = "UI/MenuNav", volume = 0.6, pitch = 0.25, group = 1 },
  chainLost = { name = "UI/MenuBack", volume = 0.8, group = 1 },
  pause = { name = "UI/MenuSelect", volume = 1.0, group = 1 },
  resume = { name = "UI/MenuBack", volume = 1.0, group = 1 },
  launcherFire = { name = "SFX/LauncherFire", volume = 1.0, min3d = 5, max3d = 120, group = 256 },
  carImpactLight = { name = "SFX/Impact", volume = 0.6, min3d = 2, group = 32 },
  carImpactHeavy = { name = "SFX/Impact", volume = 1.0, pitch = -0.5, max3d = 150, group = 32 },
  carSkid = { name = "SFX/Skid", volume = 0.5, min3d = 1, max3d = 60, group = 16, looped = true },
  specialBoost = { name = "SFX/Boost", volume = 0.8, pitch = 0.25, group = 256 },
  -- The universal pickup's collection.
  univPickup = { name = "SFX/Boost", volume = 0.8, pitch = 0.5, min3d = 3, max3d = 80, group = 128 },
  obstacleSwing = { name = "SFX/Swing", volume = 0.8, min3d = 4, max3d = 80, frame = 12, group = 32 },
  ambientHelicopter = { name = "SFX/Rotor", volume = 0.7, min3d = 10, max3d = 200, group = 64, looped = true },
  triggerGate = { name = "SFX/Gate", volume = 0.9 },
  -- The roaming drone's loop (group 0: no volume setting or pause reaches it).
  drone = { name = "SFX/Rotor", volume = 0.6, min3d = 5, max3d = 80, looped = true },
  menuHum = { name = "UI/MenuLoop", looped = true, group = 64 },
  -- Pushing loops of the push challenge, by the pushed object's material and the
  -- surface under the car.
  pushWoodTarmac = { name = "driving/push_wood", volume = 0.7, min3d = 3, max3d = 60, group = 32, looped = true },
  pushWoodGravel = { name = "driving/push_wood", volume = 0.8, min3d = 3, max3d = 60, pitch = -0.3, group = 32, looped = true },
  pushWoodIce = { name = "driving/push_wood", volume = 0.5, min3d = 3, max3d = 60, pitch = 0.3, group = 32, looped = true },
  pushMetalTarmac = { name = "driving/push_metal", volume = 0.7, min3d = 3, max3d = 60, group = 32, looped = true },
  pushMetalGravel = { name = "driving/push_metal", volume = 0.8, min3d = 3, max3d = 60, pitch = -0.3, group = 32, looped = true },
  pushMetalIce = { name = "driving/push_metal", volume = 0.5, min3d = 3, max3d = 60, pitch = 0.3, group = 32, looped = true },
  pushRubberTarmac = { name = "driving/push_rubber", volume = 0.7, min3d = 3, max3d = 60, group = 32, looped = true },
  pushRubberGravel = { name = "driving/push_rubber", volume = 0.8, min3d = 3, max3d = 60, pitch = -0.3, group = 32, looped = true },
  pushRubberIce = { name = "driving/push_rubber", volume = 0.5, min3d = 3, max3d = 60, pitch = 0.3, group = 32, looped = true },
  pushPlasticTarmac = { name = "driving/push_plastic", volume = 0.7, min3d = 3, max3d = 60, group = 32, looped = true },
  pushPlasticGravel = { name = "driving/push_plastic", volume = 0.8, min3d = 3, max3d = 60, pitch = -0.3, group = 32, looped = true },
  pushPlasticIce = { name = "driving/push_plastic", volume = 0.5, min3d = 3, max3d = 60, pitch = 0.3, group = 32, looped = true },
  -- One-shots the level plays at a position: pickups, glass and the lap sound.
  pickupToken = { name = "UI/MenuNav/Tally_Blit", volume = 0.8, group = 128 },
  glassBreak = { name = "env/glass_shatter", volume = 0.8, min3d = 3, max3d = 80, group = 32 },
  lapComplete = { name = "driving/Lap_Complete", volume = 0.9, group = 128 },
  -- Keys are matched without regard to case: this one repeats "tally" and is skipped.
  Tally = { name = "UI/MenuBack", volume = 0.1 },
}

-- Car sounds per vehicle: one table per vehicle id (lower case).
--   Engine, Induction  layer sets. A sample layer: Sample (wave "vehicles/<Sample>") and
--                      SourceRPM, the rpm it was recorded at. A range layer (no SourceRPM):
--                      Volume, StartRpm, EndRpm, PitchRef (rpm of the recorded pitch) and
--                      AutoPitchMin (frequency ratio at rpm 0).
--   EngineVol, InductionVol, SkidVol  volumes (missing reads 0)
--   StartOnLoad, EndOnLoad  engine load (0..1) over which range layers cross from the
--                      engine set to the induction set
--   MaxRpm             rpm at which range layers reach twice their pitch (8000)
--   GearChangeVol, LandingSounds  read, drive no sound
-- The car's induction share is 1 until the handling model sets it, so the sample car's
-- layers sound through the induction set.

quontel = {
  Engine = {
    { Sample = "quontel_1000", SourceRPM = 1000 },
    { Sample = "quontel_3000", SourceRPM = 3000 },
    { Sample = "quontel_5000", SourceRPM = 5000 },
  },
  Induction = {
    { Sample = "quontel_1000", SourceRPM = 1000 },
    { Sample = "quontel_3000", SourceRPM = 3000 },
    { Sample = "quontel_5000", SourceRPM = 5000 },
  },
  EngineVol = 0.8,
  InductionVol = 0.8,
  SkidVol = 0.7,
  GearChangeVol = 0.5,
}

trusk = {
  Engine = {
    { Sample = "trusk_low", Volume = 1.0, StartRpm = 0, EndRpm = 4500, PitchRef = 2000, AutoPitchMin = 0.6 },
    { Sample = "trusk_high", Volume = 1.0, StartRpm = 3500, EndRpm = 9000, PitchRef = 6000, AutoPitchMin = 0.6 },
  },
  Induction = {
    { Sample = "trusk_low", Volume = 0.6, StartRpm = 0, EndRpm = 4500, PitchRef = 2000, AutoPitchMin = 0.6 },
    { Sample = "trusk_high", Volume = 0.6, StartRpm = 3500, EndRpm = 9000, PitchRef = 6000, AutoPitchMin = 0.6 },
  },
  StartOnLoad = 0.2,
  EndOnLoad = 0.8,
  MaxRpm = 9000,
  SkidVol = 0.6,
}

-- Test tables: no sets; sample and range layers mixed; an induction set longer than
-- the engine set; equal load bounds.
test_missing = { SkidVol = 0.5 }
test_mixed = {
  Engine = {
    { Sample = "trusk_low", Volume = 1.0, StartRpm = 0, EndRpm = 9000, PitchRef = 3000, AutoPitchMin = 0.5 },
    { Sample = "quontel_3000", SourceRPM = 3000 },
  },
  EngineVol = 1.0,
}
test_long_induction = {
  Engine = { { Sample = "trusk_low", Volume = 1.0, StartRpm = 0, EndRpm = 9000, PitchRef = 3000, AutoPitchMin = 0.5 } },
  Induction = {
    { Sample = "trusk_low", Volume = 1.0, StartRpm = 0, EndRpm = 4000, PitchRef = 2000 },
    { Sample = "trusk_high", Volume = 1.0, StartRpm = 3000, EndRpm = 7000, PitchRef = 5000 },
    { Sample = "trusk_high", Volume = 1.0, StartRpm = 6000, EndRpm = 9000, PitchRef = 7000 },
  },
  StartOnLoad = 0.2,
  EndOnLoad = 0.8,
}
test_equal_load = {
  Engine = { { Sample = "trusk_low", Volume = 1.0, StartRpm = 0, EndRpm = 9000, PitchRef = 3000, AutoPitchMin = 0.5 } },
  StartOnLoad = 0.5,
  EndOnLoad = 0.5,
}

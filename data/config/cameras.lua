-- Camera settings: one section per event id or vehicle id, else "default".
-- Speeds are in miles per hour, distances in metres, angles of view in degrees.

cameras = {
  default = {
    Chase1Height = 1.9, Chase1Height_SH = 1.6, Chase1Height_SV = 1.8,
    Chase1Height_AdjUphill = 0.6, Chase1Height_AdjDownhill = 0.9,
    Chase1ExtraHeightInAir = 1.2, Chase1ExtraHeightMagic = 0.8,
    Chase1Distance = 5.6, Chase1Distance_SH = 5.0, Chase1Distance_SV = 5.2,
    Chase1Distance_GapMaxSpeed = 1.5, Chase1Distance_MaxSpeed = 120, Chase1ExtraDistInAir = 1.5,
    Chase1Side = 0, Chase1TiltTightness = 4, Chase1LookAtY = 1.0, Chase1LookAtZ = 2.5, Chase1LookAtZAccel = 1.0,
    Chase1FOV = 60, Chase1FOV_SH = 50, Chase1FOV_SV = 55,
    Chase1FOV_MinSpeed = 40, Chase1FOV_MaxSpeed = 150, Chase1FOV_Target = 75,
    FOV_FocalOffset = 2.0,
    Chase1Shake_MinSpeed = 110, Chase1Shake_MaxSpeed = 180, Chase1Shake_Force = 1.0,
    Chase1DirTightness = 9, Chase1DirTightnessRev = 4,
    Chase1RollMode = 1, Chase1RollModeInAir = 0, Chase1RollModeOnMagic = 2,

    Chase2Height = 3.2, Chase2Height_SH = 2.8, Chase2Height_SV = 3.0,
    Chase2Height_AdjUphill = 0.8, Chase2Height_AdjDownhill = 1.2,
    Chase2ExtraHeightInAir = 1.6, Chase2ExtraHeightMagic = 1.0,
    Chase2Distance = 9.0, Chase2Distance_SH = 8.0, Chase2Distance_SV = 8.5,
    Chase2Distance_GapMaxSpeed = 2.0, Chase2Distance_MaxSpeed = 120, Chase2ExtraDistInAir = 2.0,
    Chase2Side = 0, Chase2TiltTightness = 3, Chase2LookAtY = 1.2, Chase2LookAtZ = 3.0, Chase2LookAtZAccel = 1.0,
    Chase2FOV = 58, Chase2FOV_SH = 50, Chase2FOV_SV = 54,
    Chase2FOV_MinSpeed = 40, Chase2FOV_MaxSpeed = 150, Chase2FOV_Target = 70,
    Chase2Shake_MinSpeed = 110, Chase2Shake_MaxSpeed = 180, Chase2Shake_Force = 0.8,
    Chase2DirTightness = 7, Chase2DirTightnessRev = 3,
    Chase2RollMode = 1, Chase2RollModeInAir = 0, Chase2RollModeOnMagic = 2,

    BumperCamPos = { 0, 0.9, 1.2 }, BumperCamPos_SH = { 0, 0.9, 1.2 }, BumperCamPos_SV = { 0, 1.0, 1.0 },
    BumperCamTarget = { 0, 0.8, 10 },
    BumperCamFOV = 70, BumperCamFOV_SH = 60, BumperCamFOV_SV = 65,
    BumperCamUpDamp = 0, BumperCamShowVehicle = false,
    BumperCamMinAlpha = 0.25, BumperCamAlphaInnerRadius = 2.0, BumperCamAlphaOuterRadius = 8.0,
  },

  -- A stunt event framed higher and wider.
  g4_event = {
    Chase1Height = 2.6, Chase1Distance = 7.0, Chase1Distance_MaxSpeed = 100, Chase1FOV = 65,
    Chase1FOV_SH = 55, Chase1FOV_SV = 60, Chase1FOV_MinSpeed = 40, Chase1FOV_MaxSpeed = 120,
    Chase1FOV_Target = 80, Chase1DirTightness = 8, Chase1TiltTightness = 4, Chase1RollMode = 1,
    Chase2Height = 3.5, Chase2Distance = 10.0, Chase2Distance_MaxSpeed = 100, Chase2FOV = 62,
    Chase2FOV_Target = 72, Chase2FOV_MinSpeed = 40, Chase2FOV_MaxSpeed = 120, Chase2DirTightness = 6,
    Chase2TiltTightness = 3, Chase2RollMode = 1,
    BumperCamPos = { 0, 0.9, 1.2 }, BumperCamTarget = { 0, 0.8, 10 }, BumperCamFOV = 72,
  },

  -- A tall vehicle: the bumper view sits higher.
  grumbo = {
    Chase1Height = 2.8, Chase1Distance = 7.5, Chase1Distance_MaxSpeed = 90, Chase1FOV = 60,
    Chase1FOV_Target = 72, Chase1FOV_MinSpeed = 30, Chase1FOV_MaxSpeed = 110, Chase1DirTightness = 7,
    Chase1TiltTightness = 3, Chase1RollMode = 1,
    Chase2Height = 4.0, Chase2Distance = 11.0, Chase2Distance_MaxSpeed = 90, Chase2FOV = 58,
    Chase2FOV_Target = 68, Chase2FOV_MinSpeed = 30, Chase2FOV_MaxSpeed = 110, Chase2DirTightness = 6,
    Chase2TiltTightness = 3, Chase2RollMode = 1,
    BumperCamPos = { 0, 1.6, 1.8 }, BumperCamPos_SH = { 0, 1.6, 1.8 }, BumperCamPos_SV = { 0, 1.7, 1.6 },
    BumperCamTarget = { 0, 1.4, 10 }, BumperCamFOV = 68, BumperCamFOV_SH = 58, BumperCamFOV_SV = 62,
  },

  -- Test fixture: a section that leaves most keys out (they read as 0).
  fixture_sparse = {
    Chase1FOV = 55,
  },
}

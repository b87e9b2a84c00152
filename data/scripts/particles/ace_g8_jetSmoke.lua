-- The jet's exhaust smoke: grey puffs left behind each engine, growing and
-- fading as they drift.
Scene = {
  {
    Emit = 0, Emit_Rate = 40, Max_Particles = 80,
    Speed = 2, SpeedVar = 1, Drag = 0.5, Acceleration = "0 0.5 0",
    Particle_Resource = "particles/smoke", Particle_Life = 2,
    Initial_Scale_MinMax = "0.8 1.2", Use_End_Scale = 1, End_Scale_MinMax = "3 4",
    Colours_Used = 2, Animate_Colour = 1, Colour_1 = "0.6 0.6 0.6 0.5", Colour_1_Time = 2,
    Colour_2 = "0.7 0.7 0.7 0",
  },
}

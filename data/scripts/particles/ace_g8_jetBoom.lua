-- The jet's afterburner flame: short bright additive bursts at the exhaust.
Scene = {
  {
    Emit = 0, Emit_Rate = 60, Max_Particles = 40,
    Speed = 6, SpeedVar = 2, Drag = 2,
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 12, Particle_Life = 0.3,
    Initial_Scale_MinMax = "0.6 0.9",
    Colours_Used = 2, Animate_Colour = 1, Colour_1 = "1 0.7 0.3 1", Colour_1_Time = 0.3,
    Colour_2 = "0.8 0.2 0 0",
  },
}

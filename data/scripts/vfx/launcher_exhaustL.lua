-- The launcher's left exhaust at the firing: flame thrown back for as long
-- as the launcher burns it (no emitter life of its own: the launcher stops it,
-- and its flame light goes out with it).
Scene = {
  {
    Name = "flame", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = 1,
    Emit_Rate = 60, Max_Particles = 40, Emitter_Life = 0,
    Velocity_Cone_Angle = "10 10", Speed = 8, SpeedVar = 2, Acceleration = "0 1 0",
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 8,
    Particle_Life = 0.4, Initial_Scale_MinMax = "0.3 0.6",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "1 0.8 0.3 1", Colour_1_Time = 0.4, Colour_2 = "1 0.2 0 0",
  },
}

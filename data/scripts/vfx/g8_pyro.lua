-- A firework of the jet duel's runway: a fountain of bright sparks.
Scene = {
  {
    Name = "sparks", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = 1,
    Emit_Rate = 80, Max_Particles = 120, Emitter_Life = 3,
    Velocity_Cone_Angle = "15 15", Speed = 14, SpeedVar = 3, Acceleration = "0 -9.8 0",
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 10,
    Particle_Life = 1.5, Initial_Scale_MinMax = "0.2 0.4",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "1 0.9 0.5 1", Colour_1_Time = 1.5, Colour_2 = "1 0.3 0.1 0",
  },
}

-- Snow shaken loose by a proximity mine: a short fall of flakes.
Scene = {
  {
    Name = "snow", Link_Type = "PARTICLE", Transform = "0 4 0 0 0 0", Emit = 1,
    Emit_Rate = 60, Max_Particles = 96, Emitter_Life = 0.8,
    Emit_Shape = 2, Emit_Shape_Scale = "3 0.5 3",
    Speed = 0.5, Acceleration = "0 -3 0", Drag = 0.3,
    Particle_Resource = "particles/alphaball", Priority = 8,
    Particle_Life = 1.6, Particle_Life_Var = 0.4, Initial_Scale_MinMax = "0.04 0.09",
    Colours_Used = 1, Colour_1 = "1 1 1 0.9", Colour_1_Time = 1,
  },
}

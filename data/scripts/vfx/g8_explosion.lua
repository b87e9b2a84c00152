-- The jet's crash explosion: a fireball with a rising smoke plume.
Scene = {
  {
    Name = "fireball", Link_Type = "PARTICLE", Transform = "0 2 0 0 0 0", Emit = 1,
    Emit_Rate = 0, Max_Particles = 40, Emitter_Life = 0.2,
    Emit_Shape = 1, Emit_Shape_Scale = "3 3 3",
    Speed = 8, SpeedVar = 3, Acceleration = "0 3 0", Drag = 0.8,
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 12,
    Particle_Life = 1.2, Initial_Scale_MinMax = "3 5",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "1 0.8 0.3 1", Colour_1_Time = 0.5, Colour_2 = "0.5 0.1 0 0",
  },
  {
    Name = "plume", Link_Type = "PARTICLE", Transform = "0 4 0 0 0 0", Emit = 1,
    Emit_Rate = 10, Max_Particles = 40, Emitter_Life = 3,
    Speed = 2, SpeedVar = 1, Acceleration = "0 2 0", Drag = 0.3,
    Particle_Resource = "particles/smoke", Priority = 6,
    Particle_Life = 4, Initial_Scale_MinMax = "3 5",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "0.2 0.2 0.2 0.7", Colour_1_Time = 4, Colour_2 = "0.3 0.3 0.3 0",
  },
}

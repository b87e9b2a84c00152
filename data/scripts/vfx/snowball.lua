-- Snow thrown up around a rolling snowball.
Scene = {
  {
    Name = "spray", Link_Type = "PARTICLE", Transform = "0 -3 0 0 0 0", Emit = 1,
    Emit_Rate = 30, Max_Particles = 90,
    Emit_Shape = 2, Emit_Shape_Scale = "3 0.5 3",
    Speed = 3, SpeedVar = 1, Acceleration = "0 -4 0", Drag = 0.6,
    Particle_Resource = "particles/alphaball", Priority = 6,
    Particle_Life = 1.5, Initial_Scale_MinMax = "0.5 1",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "1 1 1 0.8", Colour_1_Time = 1.5, Colour_2 = "1 1 1 0",
  },
}

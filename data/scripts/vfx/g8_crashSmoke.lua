-- Smoke rising from the crashed jet after the crash.
Scene = {
  {
    Name = "plume", Link_Type = "PARTICLE", Transform = "0 3 0 0 0 0", Emit = 1,
    Emit_Rate = 8, Max_Particles = 60,
    Emit_Shape = 2, Emit_Shape_Scale = "4 1 4",
    Speed = 2, SpeedVar = 1, Acceleration = "0 1.5 0", Drag = 0.3,
    Particle_Resource = "particles/smoke", Priority = 6,
    Particle_Life = 5, Initial_Scale_MinMax = "3 5",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "0.15 0.15 0.15 0.7", Colour_1_Time = 5, Colour_2 = "0.3 0.3 0.3 0",
  },
}

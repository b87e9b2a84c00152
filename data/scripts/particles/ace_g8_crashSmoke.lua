-- Smoke over the crashed jet during the replay: a slow dark column.
Scene = {
  {
    Emit = 0, Emit_Rate = 12, Max_Particles = 60,
    Emit_Shape = 2, Emit_Shape_Scale = "4 1 4",
    Speed = 1.5, SpeedVar = 0.5, Acceleration = "0 1 0", Drag = 0.3,
    Particle_Resource = "particles/smoke", Particle_Life = 4,
    Initial_Scale_MinMax = "2 3", Use_End_Scale = 1, End_Scale_MinMax = "6 8",
    Colours_Used = 2, Animate_Colour = 1, Colour_1 = "0.2 0.2 0.2 0.7", Colour_1_Time = 4,
    Colour_2 = "0.3 0.3 0.3 0",
  },
}

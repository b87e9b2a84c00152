-- Dust of a smash: a ring (ellipse) of soft puffs in rate mode, drawn from a
-- 4 x 2 cell grid with a random starting cell, drifting in the wind.
Scene = {
  {
    Emit = 0, Emit_Rate = 60, Emit_Rate_Var = 10, Max_Particles = 64,
    Emit_Shape = 1, Emit_Shape_Scale = "1.5 0.1 1.5",
    Velocity_Cone_Angle = "40 40", Speed = 1.5, SpeedVar = 0.5, Drag = 1,
    Use_Wind = 1, Wind = "0.5 0 0", Wind_Var = "0.3 0 0.3", Wind_Change_MinMax = "1 3",
    Particle_Resource = "particles/smoke", Particle_Life = 1.5,
    UV_Cell_Grid = "4 2", UV_Cell_Emit = -1,
    Initial_Scale_MinMax = "0.5 0.9", Use_End_Scale = 1, End_Scale_MinMax = "2 3",
    Spin_MinMax = "-45 45", Spin_In_Emit_Direction = 1,
    Colours_Used = 2, Animate_Colour = 1, Colour_1 = "0.7 0.65 0.6 0.6", Colour_1_Time = 1.5,
    Colour_2 = "0.7 0.65 0.6 0",
  },
}

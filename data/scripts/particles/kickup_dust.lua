-- Dust a wheel throws up on dry ground: a small box of soft puffs in rate mode,
-- thrown up and back from the contact point, fading as they grow.
Scene = {
  {
    Emit = 0, Emit_Rate = 30, Max_Particles = 32,
    Emit_Shape = 2, Emit_Shape_Scale = "0.2 0.05 0.2",
    Velocity_Cone_Angle = "30 30", Speed = 1.2, SpeedVar = 0.4, Drag = 1.5,
    Particle_Resource = "particles/smoke", Particle_Life = 0.8,
    UV_Cell_Grid = "4 2", UV_Cell_Emit = -1,
    Initial_Scale_MinMax = "0.3 0.5", Use_End_Scale = 1, End_Scale_MinMax = "1 1.5",
    Colours_Used = 2, Animate_Colour = 1, Colour_1 = "0.75 0.7 0.6 0.5", Colour_1_Time = 0.8,
    Colour_2 = "0.75 0.7 0.6 0",
  },
}

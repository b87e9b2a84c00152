-- The red driver colour's flames licking off a burning car: short-lived additive
-- puffs rising from the effect's place.
Scene = {
  {
    Name = "flames", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = 0,
    Emit_Rate = 30, Max_Particles = 32, Emit_Shape = 2, Emit_Shape_Scale = "0.3 0.1 0.3",
    Speed = 1.5, SpeedVar = 0.4, Acceleration = "0 1.5 0", Drag = 0.5,
    Particle_Resource = "particles/fireSpout", Additive = 1, Priority = 8,
    Particle_Life = 0.5, Initial_Scale_MinMax = "0.3 0.5", Use_End_Scale = 1, End_Scale_MinMax = "0.05 0.1",
    UV_Cell_Grid = "4 2", UV_Cell_Emit = -1,
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "1 0.25 0.1 1", Colour_1_Time = 0.5, Colour_2 = "1 0.25 0.1 0",
  },
}

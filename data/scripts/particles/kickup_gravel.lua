-- Stones and grit a wheel throws on gravel: fewer, heavier bits on a narrow cone
-- that fall back down.
Scene = {
  {
    Emit = 0, Emit_Rate = 20, Max_Particles = 24,
    Emit_Shape = 2, Emit_Shape_Scale = "0.15 0.05 0.15",
    Velocity_Cone_Angle = "20 20", Speed = 2.5, SpeedVar = 0.8, Acceleration = "0 -9.8 0",
    Particle_Resource = "particles/parts", Particle_Life = 0.6,
    UV_Cell_Grid = "4 2", UV_Cell_Emit = -1,
    Initial_Scale_MinMax = "0.05 0.1",
    Colours_Used = 1, Colour_1 = "0.55 0.5 0.45 1",
  },
}

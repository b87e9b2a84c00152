-- Sparks of a smash: a box burst with a hollow, wandering as they fall.
Scene = {
  {
    Emit = 0, Emit_Rate = 0, Max_Particles = 32, Emitter_Life = 0.1,
    Emit_Shape = 2, Emit_Shape_Scale = "0.5 0.2 0.5", Emit_Shape_Min_Distance = "0.1 0.1 0.1",
    Velocity_Cone_Angle = "120 120", Speed = 5, SpeedVar = 2, Acceleration = "0 -6 0",
    Particle_Resource = "particles/alphaball", Additive = 1, Particle_Life = 0.6,
    Random_Motion = 1, Random_Time_MinMax = "0.05 0.2", Random_Force = "2 1 2", Random_Drag = 0.5,
    Initial_Scale_MinMax = "0.03 0.06", Colours_Used = 2, Random_Colour = 1,
    Colour_1 = "1 0.8 0.3 1", Colour_2 = "1 0.5 0.2 1",
  },
}

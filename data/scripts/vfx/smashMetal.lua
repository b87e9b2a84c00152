-- Metal shards of a smash: an ellipsoid burst with a hollow core, stretched
-- along their motion, with a colour cycle.
Scene = {
  {
    Emit = 0, Emit_Rate = 0, Emit_Rate_Var = 0, Max_Particles = 48, Emitter_Life = 0.2,
    Emit_Shape = 0, Emit_Shape_Scale = "0.6 0.4 0.6", Emit_Shape_Min_Distance = "0.2 0.2 0.2",
    Velocity_In_Emit_Direction = 1, Speed = 6, SpeedVar = 2, Acceleration = "0 -9.8 0", Drag = 0.4,
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 10,
    Particle_Life = 0.8, Particle_Life_Var = 0.2,
    Velocity_Stretch = 1, Vel_Stretch_Factor = 1.2, Vel_Stretch_Max = 1.5,
    Initial_Scale_MinMax = "0.05 0.1",
    Colours_Used = 3, Animate_Colour = 1,
    Colour_1 = "1 0.9 0.6 1", Colour_1_Time = 0.2,
    Colour_2 = "1 0.5 0.1 1", Colour_2_Time = 0.4,
    Colour_3 = "0.4 0.1 0 0", Colour_3_Time = 0.2,
  },
}

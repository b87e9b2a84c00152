-- A fountain already running when it is loaded: "Emit" and "PreTick" both set,
-- so loading does not pre-simulate it; switching it off and on again does.
Scene = {
  {
    Emit = 1, PreTick = 1, PreTick_Time = 1, Emit_Rate = 30, Max_Particles = 128,
    Velocity_Cone_Angle = "20 20", Speed = 4, Acceleration = "0 -9.8 0", Particle_Life = 1.2,
    Emit_In_World_Space = 0, Parent_Factor = 0.5, Flip_MinMax = "0.5 1.5",
    Gravity_Well = "0 3 0", Gravity_Well_Speed = 1, Gravity_Well_Kills_Particle = 1,
    Gravity_Well_Kill_Distance = 0.3,
  },
}

-- Lingering smoke over a burnt-out barrel (a smoke effect: no track shadow).
Scene = {
  {
    Name = "smoke", Link_Type = "PARTICLE", Transform = "0 1 0 0 0 0", Emit = 0,
    Emit_Rate = 8, Max_Particles = 40, Emitter_Life = 3,
    Speed = 1, SpeedVar = 0.3, Acceleration = "0 0.8 0", Drag = 0.2,
    Particle_Resource = "particles/alphaball", Priority = 6,
    Particle_Life = 2.5, Initial_Scale_MinMax = "0.6 1.2",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "0.3 0.3 0.3 0.6", Colour_1_Time = 1, Colour_2 = "0.5 0.5 0.5 0", Colour_2_Time = 1.5,
  },
}

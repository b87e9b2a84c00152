-- Steam leaking from the launcher's pipes while it waits to fire (no emitter
-- life of its own: the leak runs until the launcher turns it off at the firing).
Scene = {
  {
    Name = "steam", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = 1,
    Emit_Rate = 6, Max_Particles = 20, Emitter_Life = 0,
    Speed = 1, SpeedVar = 0.3, Acceleration = "0 0.6 0", Drag = 0.3,
    Particle_Resource = "particles/alphaball", Priority = 4,
    Particle_Life = 1.5, Initial_Scale_MinMax = "0.2 0.4",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "0.9 0.9 0.9 0.5", Colour_1_Time = 1, Colour_2 = "1 1 1 0",
  },
}

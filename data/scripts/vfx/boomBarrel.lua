-- An exploding barrel: a fireball, sparks and a smoke column, with the
-- barrel's blast ring as a model.
Scene = {
  {
    Name = "fireball", Link_Type = "PARTICLE", Transform = "0 0.5 0 0 0 0", Emit = 1,
    Emit_Rate = 0, Max_Particles = 24, Emitter_Life = 0.1,
    Emit_Shape = 1, Emit_Shape_Scale = "0.8 0.8 0.8",
    Speed = 4, SpeedVar = 1.5, Acceleration = "0 2 0", Drag = 0.8,
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 12,
    Particle_Life = 0.7, Particle_Life_Var = 0.2, Initial_Scale_MinMax = "0.8 1.4",
    Colours_Used = 2, Animate_Colour = 1,
    Colour_1 = "1 0.8 0.3 1", Colour_1_Time = 0.3, Colour_2 = "0.6 0.1 0 0", Colour_2_Time = 0.4,
  },
  {
    Name = "sparks", Link_Type = "PARTICLE", Transform = "0, 0.5, 0, 0, 0, 0", Emit = 1,
    Emit_Rate = 0, Max_Particles = 32, Emitter_Life = 0.1,
    Speed = 9, SpeedVar = 3, Acceleration = "0 -9.8 0",
    Particle_Resource = "particles/alphaball", Additive = 1, Priority = 10,
    Particle_Life = 0.9, Initial_Scale_MinMax = "0.05 0.1",
  },
  -- Written without spaces the list is one value: the scorch mark stays at
  -- (0.02, 0, 0) unturned.
  {
    Name = "scorch", Link_Type = "MODEL", Transform = "0.02,0,0,0,0,0", Model_File = "misc/scorch",
  },
  {
    Name = "ring", Link_Type = "MODEL", Transform = "0 0.1 0 0 45 0", Model_File = "misc/blastring",
  },
}

-- Malformed on purpose: values of the wrong types keep their defaults.
Scene = {
  {
    Emit = {}, Max_Particles = "many", Speed = true, Emit_Shape_Scale = { 1, 2, 3 },
    Particle_Resource = 12, Colour_1 = "red", Particle_Life = "0x", Emit_Shape = "Box",
  },
}

-- Malformed on purpose: the upper limits.
Scene = { { Max_Particles = 1e9, Colours_Used = 99, Priority = 1000, Particle_Resource = "../../etc/passwd" } }

-- Malformed on purpose: no "Scene" table at all.
Particles = { { Emit = 1, Max_Particles = 8 } }

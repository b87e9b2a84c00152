-- Glow rising off a mesh: particles start on its triangles and leave along
-- their normals; the mesh is "graphics/particles/meshglow.hzc".
Scene = {
  {
    Emit = 1, Emit_Rate = 20, Max_Particles = 64, Emit_Shape = 3, Emit_Shape_Resource = "particles/meshglow",
    Use_MeshShape_Normal = 1, Speed = 0.8, Particle_Life = 1, Particle_Resource = "particles/alphaball",
    Additive = 1, UV_Animation = 0.5,
  },
}

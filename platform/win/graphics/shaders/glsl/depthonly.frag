// Depth-only drawing: colour writes are off; textured forms keep the
// texture's alpha for the alpha test.
void main() {
#ifdef HAS_textureSampler
  oC0 = vec4(0.0, 0.0, 0.0, texture(textureSampler, vTexCoord.xy).a);
#else
  oC0 = vec4(0.0, 0.0, 0.0, 1.0);
#endif
}

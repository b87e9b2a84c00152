// Debug colours: a flat colour, or a texture shown with its texel grid
// (every eighth texel of g_vTextureDims darkened).
void main() {
#ifdef HAS_g_vTextureDims
  vec2 texel = vTexCoord.xy * g_vTextureDims.xy;
  float grid = (fract(texel.x / 8.0) < 0.125 || fract(texel.y / 8.0) < 0.125) ? 0.5 : 1.0;
  oC0 = vec4(texture(textureSampler, vTexCoord.xy).rgb * grid, 1.0);
#else
  oC0 = diffuse;
#endif
}

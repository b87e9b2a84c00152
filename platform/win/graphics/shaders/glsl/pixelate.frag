// Pixelation: every block of g_pixelParam (texture units) takes the colour
// at its centre.
void main() {
  vec2 block = max(g_pixelParam.xy, vec2(1.0e-6));
  vec2 uv = (floor(vTexCoord.xy / block) + 0.5) * block;
  oC0 = texture(sourceSampler, uv);
}

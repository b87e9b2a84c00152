// Colour offsets: three copies of the image, each moved by its offset
// (g_uvOffsets, texture units) and tinted by its colour (alpha scales it),
// added up and raised to the power g_powerAndAlpha.w (1 when not above 0).
void main() {
  vec2 uv = vTexCoord.xy;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 3; ++i) sum += texture(sourceSampler, uv + g_uvOffsets[i].xy).rgb * g_colours[i].rgb * g_colours[i].a;
  float p = g_powerAndAlpha.w > 0.0 ? g_powerAndAlpha.w : 1.0;
  oC0 = vec4(pow(max(sum, vec3(0.0)), vec3(p)), texture(sourceSampler, uv).a);
}

// Colour layers: three copies of the image, each moved by its offset
// (g_uvOffsets, texture units), raised to its own power (g_powerAndAlpha.xyz;
// 1 when not above 0) and tinted by its colour (alpha scales it), added up and
// laid over the image by the effect's alpha (g_powerAndAlpha.w): at 0 the
// image stays as it is, at 1 the layers replace it. The colours tint and split
// the image rather than light it: their sum is divided by their mean gain (the
// sum of all their channels over three), so a grey comes out about as bright
// as it went in, in the layers' tint.
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 image = texture(sourceSampler, uv);
  vec3 sum = vec3(0.0);
  float gain = 0.0;
  for (int i = 0; i < 3; ++i) {
    float p = g_powerAndAlpha[i] > 0.0 ? g_powerAndAlpha[i] : 1.0;
    vec3 layer = pow(max(texture(sourceSampler, uv + g_uvOffsets[i].xy).rgb, vec3(0.0)), vec3(p));
    vec3 tint = g_colours[i].rgb * g_colours[i].a;
    sum += layer * tint;
    gain += tint.r + tint.g + tint.b;
  }
  gain = gain > 0.0 ? gain / 3.0 : 1.0;
  oC0 = vec4(mix(image.rgb, sum / gain, clamp(g_powerAndAlpha.w, 0.0, 1.0)), image.a);
}

// Depth of field, the composite: the sharp image (stage 0) towards the
// quarter-size blurred focus image (stage 1) sampled over the offset table
// (g_dofOffsets, in quarter-size texels: g_dofParamsA.zw). How far comes from
// the blurred image's alpha (the blur amount) as g_dofParamsB.y x amount + z.
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 sharp = texture(highSampler, uv);
  vec4 low = vec4(0.0);
  int n = g_dofOffsets.length();
  for (int i = 0; i < n; ++i) low += texture(lowSampler, uv + g_dofOffsets[i].xy * g_dofParamsA.zw);
  low /= float(n);
  float amount = clamp(low.a * g_dofParamsB.y + g_dofParamsB.z, 0.0, 1.0);
  oC0 = vec4(mix(sharp.rgb, low.rgb, amount), sharp.a);
}

// Depth of field, the down-sample: the mean of a 4 x 4 grid of taps around
// the pixel (g_CoordOffsets), colour and blur amount alike.
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 16; ++i) sum += texture(sourceSampler, vTexCoord.xy + g_CoordOffsets[i].xy);
  oC0 = sum / 16.0;
}

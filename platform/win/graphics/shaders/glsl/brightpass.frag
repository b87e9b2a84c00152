// Bright pass: what is brighter than the threshold t, ramped over (t, 2t)
// by 1/t (g_godRayBloomThreshold = (t, 1/t)), tinted by the bloom colour.
// A threshold of 0 (1/t sent as 0) passes everything brighter than black.
void main() {
  vec4 c = texture(sourceSampler, vTexCoord.xy);
  float l = hgLuminance(c.rgb);
  float t = g_godRayBloomThreshold.x, r = g_godRayBloomThreshold.y;
  float k = r > 0.0 ? clamp((l - t) * r, 0.0, 1.0) : (l > t ? 1.0 : 0.0);
  oC0 = vec4(c.rgb * k * g_godRayBloomColour.rgb, k * g_godRayBloomColour.a);
}

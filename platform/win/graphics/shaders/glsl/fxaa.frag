// Anti-aliasing: where the luminance of the four neighbours spans a clear
// edge, the pixel is blended with their average; a flat image passes
// unchanged. gBufferInfo = (1/W, 1/H) steps one pixel. g_finalTone adds its
// colour weighted by its alpha (0: no tone).
float hgLuma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec2 step = gBufferInfo.xy;
  vec4 c = texture(sourceSampler, vTexCoord.xy);
  vec4 n = texture(sourceSampler, vTexCoord.xy + vec2(0.0, -step.y));
  vec4 s = texture(sourceSampler, vTexCoord.xy + vec2(0.0, step.y));
  vec4 e = texture(sourceSampler, vTexCoord.xy + vec2(step.x, 0.0));
  vec4 w = texture(sourceSampler, vTexCoord.xy + vec2(-step.x, 0.0));
  float lc = hgLuma(c.rgb), ln = hgLuma(n.rgb), ls = hgLuma(s.rgb), le = hgLuma(e.rgb), lw = hgLuma(w.rgb);
  float range = max(max(max(ln, ls), max(le, lw)), lc) - min(min(min(ln, ls), min(le, lw)), lc);
  vec4 result = c;
  if (range > 0.0625) result = mix(c, (n + s + e + w) * 0.25, 0.5);
  result.rgb += g_finalTone.rgb * g_finalTone.a;
  oC0 = result;
}

// Glow composite with scan lines: the glow image (stage 1) added to the scene
// (stage 0) in the god-ray colour (alpha scales it), then darkened by the
// scan-line texture repeated g_scanlineScale times, by g_scanlineStrength.
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 c = texture(sourceSampler, uv);
  vec3 glow = texture(depthSampler, uv).rgb * g_godRayColour.rgb * g_godRayColour.a;
  float line = texture(scanlineSampler, uv * g_scanlineScale.xy).r;
  vec3 lit = (c.rgb + glow) * mix(1.0, line, clamp(g_scanlineStrength, 0.0, 1.0));
  oC0 = vec4(lit, c.a);
}

// Glow composite: the glow image (stage 1) added to the scene (stage 0) in
// the god-ray colour, whose alpha scales it. The graded form then looks each
// channel up in the grading table (stage 2, one row per channel value).
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 c = texture(sunSampler, uv);
  vec3 lit = c.rgb + texture(rampSampler, uv).rgb * g_godRayColour.rgb * g_godRayColour.a;
#ifdef HG_GRADED
  lit = clamp(lit, 0.0, 1.0);
  lit = vec3(texture(brightnessSampler, vec2(lit.r, 0.5)).r, texture(brightnessSampler, vec2(lit.g, 0.5)).g,
             texture(brightnessSampler, vec2(lit.b, 0.5)).b);
#endif
  oC0 = vec4(lit, c.a);
}

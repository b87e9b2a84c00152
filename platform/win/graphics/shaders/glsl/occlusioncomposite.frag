// Ambient occlusion, the composite: the image (stage 0) times the near and
// the far occlusion terms (stages 1 and 2).
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 c = texture(firstSampler, uv);
  oC0 = vec4(c.rgb * texture(secondSampler, uv).r * texture(thirdSampler, uv).r, c.a);
}

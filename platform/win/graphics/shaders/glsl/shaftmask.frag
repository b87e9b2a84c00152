// Light-shaft source: the glow image (stage 0) kept only where the scene's
// depth (stage 1) shows nothing drawn, the open sky, softened by a 2x2 mean.
void main() {
  vec2 uv = vTexCoord.xy;
  vec2 t = 0.5 / vec2(textureSize(sourceSampler, 0));
  vec4 sum = vec4(0.0);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      vec2 p = uv + vec2(float(i) * 2.0 - 1.0, float(j) * 2.0 - 1.0) * t;
      float sky = hgViewDepth(texture(depthSampler, p).r) >= 1.0e5 ? 1.0 : 0.0;
      sum += texture(sourceSampler, p) * sky;
    }
  oC0 = sum * 0.25;
}

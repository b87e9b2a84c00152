// Bloom down-sample: the mean of four taps half a target texel apart
// (g_downSampleWH.zw is one texel), tinted by the bloom colour.
void main() {
  vec2 uv = vTexCoord.xy, t = g_downSampleWH.zw * 0.5;
  vec4 sum = texture(sourceSampler, uv + vec2(-t.x, -t.y)) + texture(sourceSampler, uv + vec2(t.x, -t.y)) +
             texture(sourceSampler, uv + vec2(-t.x, t.y)) + texture(sourceSampler, uv + vec2(t.x, t.y));
  oC0 = sum * 0.25 * g_bloomColour;
}

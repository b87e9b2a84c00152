// Luminance chain step: the mean of four source taps half a source texel
// from the pixel's centre (g_widthHeight.zw is two source texels).
void main() {
  vec2 uv = vTexCoord.xy, t = g_widthHeight.zw * 0.25;
  oC0 = (texture(sourceSampler, uv + vec2(-t.x, -t.y)) + texture(sourceSampler, uv + vec2(t.x, -t.y)) +
         texture(sourceSampler, uv + vec2(-t.x, t.y)) + texture(sourceSampler, uv + vec2(t.x, t.y))) * 0.25;
}

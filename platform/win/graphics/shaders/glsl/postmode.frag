// The general pass. Mode 103 blurs the source with a tent of nine taps one
// source texel apart (g_widthHeight = (w, h, 2/w, 2/h) of the source); mode
// 104 lays the extra image (stage 1) over the source as a screen blend, the
// soft glow; any other mode copies the source.
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 c = texture(sourceSampler, uv);
  if (mode == 103) {
    vec2 t = g_widthHeight.zw * 0.5;
    vec4 sum = c * 4.0;
    sum += (texture(sourceSampler, uv + vec2(t.x, 0.0)) + texture(sourceSampler, uv - vec2(t.x, 0.0)) +
            texture(sourceSampler, uv + vec2(0.0, t.y)) + texture(sourceSampler, uv - vec2(0.0, t.y))) * 2.0;
    sum += texture(sourceSampler, uv + t) + texture(sourceSampler, uv - t) + texture(sourceSampler, uv + vec2(t.x, -t.y)) +
           texture(sourceSampler, uv + vec2(-t.x, t.y));
    oC0 = sum / 16.0;
  } else if (mode == 104) {
    vec3 glow = texture(extraSampler, uv).rgb;
    oC0 = vec4(1.0 - (1.0 - c.rgb) * (1.0 - glow), c.a);
  } else {
    oC0 = c;
  }
}

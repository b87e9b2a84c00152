// Eye adaptation: the mean luminance of the smallest level, written with
// alpha g_tonemapFeedback.x so the blend moves the adapted value towards it.
void main() {
  vec2 uv = vTexCoord.xy, t = 0.5 / vec2(textureSize(sourceSampler, 0));
  vec3 c = (texture(sourceSampler, uv - t).rgb + texture(sourceSampler, uv + t).rgb +
            texture(sourceSampler, uv + vec2(t.x, -t.y)).rgb + texture(sourceSampler, uv + vec2(-t.x, t.y)).rgb) * 0.25;
  float l = hgLuminance(c);
  oC0 = vec4(l, l, l, clamp(g_tonemapFeedback.x, 0.0, 1.0));
}

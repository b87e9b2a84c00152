// Camera motion blur. vTexCoord.xy is the pixel's place in the view (0..1,
// through g_ScaleOffset), vTexCoord.zw its place in the colour image. The
// view depth (stage 1) and the inverse view-projection give the world point;
// the previous view-projection shows where it was a frame ago. The colour is
// averaged over eight taps back along that motion, scaled by g_blurParams.x
// and by the mask (stage 2), at most g_blurParams.y of the view long, and
// kept inside the view's texels (g_clampParams).
void main() {
  vec2 uv = vTexCoord.zw, local = vTexCoord.xy;
  vec4 c = texture(colourSampler, uv);
  float d = hgViewDepth(texture(depthSampler, uv).r);
  vec3 world = hgWorldFromDepth(hgNdcOfUv(local), d, matInvProj);
  vec4 previous = vec4(world, 1.0) * matPrevProj;
  vec2 motion = vec2(0.0);
  if (previous.w > 1.0e-6) motion = local - hgUvOfNdc(previous.xy / previous.w);
  float scale = g_blurParams.x * texture(maskSampler, uv).r;
  motion *= scale;
  float longest = max(g_blurParams.y, 0.0);
  float len = length(motion);
  if (len > longest) motion *= longest / max(len, 1.0e-6);
  // From view units back to image units.
  vec2 toImage = vec2(g_uvOffsetParams.z > 0.0 ? 1.0 / g_uvOffsetParams.z : 0.0,
                      g_uvOffsetParams.w > 0.0 ? 1.0 / g_uvOffsetParams.w : 0.0);
  vec2 step = motion * toImage / 8.0;
  vec4 sum = c;
  for (int i = 1; i < 8; ++i) sum += texture(colourSampler, clamp(uv - step * float(i), g_clampParams.xy, g_clampParams.zw));
  oC0 = vec4((sum / 8.0).rgb, c.a);
}

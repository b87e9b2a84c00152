// Depth of field, the focus: the image the manager hands on stage 0 keeps its
// colour; its alpha becomes the blur amount from the linear depth on stage 1.
// Nearer than the focal plane the amount grows to 1 at the near blur plane;
// beyond it, to 1 at the far blur plane, never past the far blur limit.
void main() {
  vec2 uv = vTexCoord.xy;
  vec4 c = texture(depthSampler, uv);
  float d = texture(blurSampler, uv).r;
  float f = g_dofFocalPlaneDistance;
  float amount;
  if (d < f) {
    float span = f - g_dofNearBlurPlaneDistance;
    amount = span > 0.0 ? clamp((f - d) / span, 0.0, 1.0) : 0.0;
  } else {
    float span = g_dofFarBlurPlaneDistance - f;
    amount = span > 0.0 ? clamp((d - f) / span, 0.0, 1.0) : 0.0;
    amount = min(amount, max(g_dofFarBlurLimit, 0.0));
  }
  oC0 = vec4(c.rgb, amount);
}

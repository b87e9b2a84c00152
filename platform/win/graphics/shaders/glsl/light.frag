// Deferred point and spot lights. The world point under the pixel comes from
// the view depth (stage 0) and the inverse view-projection; the normal from
// the normal buffer (stage 1, packed 0..1). The light falls off to nothing at
// g_deferredLightColour.w (its reach) and lights by the normal's facing; a
// spot also by the angle from its direction, from the cone's outer cosine
// (angles x) to its inner one (angles y). With a diffuse buffer (stage 2) the
// light takes the surface's colour. The result is added to the image.
void main() {
  vec2 ndc = vScreen.xy / (abs(vScreen.w) > 1.0e-12 ? vScreen.w : 1.0);
  vec2 uv = hgUvOfNdc(ndc);
  float d = hgViewDepth(texture(depthSampler, uv).r);
  vec3 world = hgWorldFromDepth(ndc, d, matInvViewProj);
  vec3 n = texture(normalSampler, uv).xyz * 2.0 - 1.0;
  float nl = length(n);
  n = nl > 0.0 ? n / nl : vec3(0.0, 1.0, 0.0);
  vec3 toLight = g_deferredLightPosition.xyz - world;
  float dist = length(toLight);
  vec3 l = dist > 0.0 ? toLight / dist : n;
  float reach = g_deferredLightColour.w;
  float fall = reach > 0.0 ? clamp(1.0 - dist / reach, 0.0, 1.0) : 0.0;
  float light = fall * fall * max(dot(n, l), 0.0);
#ifdef HAS_g_deferredLightDirection
  vec3 axis = g_deferredLightDirection.xyz;
  float al = length(axis);
  float cosine = al > 0.0 ? dot(-l, axis / al) : 1.0;
  float outer = g_deferredLightConeAngles.x, inner = g_deferredLightConeAngles.y;
  light *= inner > outer ? smoothstep(outer, inner, cosine) : (cosine >= outer ? 1.0 : 0.0);
#endif
  vec3 colour = g_deferredLightColour.rgb * light;
#ifdef HAS_diffuseSampler
  colour *= texture(diffuseSampler, uv).rgb;
#endif
  oC0 = vec4(colour, 1.0);
}

// Ambient occlusion: the view-space point of the pixel (view depth on stage 0
// along the pixel's ray through the inverse projection) and eight points
// around it on a sphere of radius g_TuneSSAO.x, each turned to come nearer
// the camera. A point that lies behind the depth drawn where it projects is
// hidden; the hidden share times g_TuneSSAO.y darkens the result (1 = open).
void main() {
  vec2 uv = vTexCoord.xy;
  float d = hgViewDepth(texture(depthSampler, uv).r);
  vec4 ray = vec4(hgNdcOfUv(uv), 0.0, 1.0) * matInvProj;
  vec3 r = ray.xyz / (abs(ray.w) > 1.0e-12 ? ray.w : 1.0);
  float per = (vec4(r, 0.0) * matProj).w;
  vec3 p = r * (abs(per) > 1.0e-12 ? d / per : 0.0);
  float hidden = 0.0;
  for (int i = 0; i < 8; ++i) {
    vec3 s = g_SpherePositions[i].xyz;
    if ((vec4(s, 0.0) * matProj).w > 0.0) s = -s;
    vec3 q = p + s * g_TuneSSAO.x;
    vec4 clip = vec4(q, 1.0) * matProj;
    if (clip.w <= 1.0e-6) continue;
    float seen = hgViewDepth(texture(depthSampler, hgUvOfNdc(clip.xy / clip.w)).r);
    if (seen < clip.w * 0.999 && clip.w - seen < g_TuneSSAO.x * 4.0) hidden += 1.0;
  }
  float open = clamp(1.0 - hidden / 8.0 * g_TuneSSAO.y, 0.0, 1.0);
  oC0 = vec4(open, open, open, 1.0);
}

// Light shafts: the source blurred towards the light's texture position
// g_lightPos.xy; g_godRayParams = (reach, decay, weight).
void main() {
  vec4 c = hgRadialBlur(sourceSampler, vTexCoord.xy, g_lightPos.xy, g_godRayParams.x, g_godRayParams.y);
  oC0 = vec4(c.rgb * g_godRayParams.z, 1.0);
}

// The sea: the normal map scrolled by the clock (in the vertex stage) turns
// the upward normal; the eye's reflection samples the cube map, lit by the
// ambient colour and shaded by the wave slopes, with the sun's glint in the
// specular colour; fog.
void main() {
  vec3 bump = texture(NormalSampler, vTexCoord.xy).xyz * 2.0 - 1.0;
  vec3 n = normalize(vec3(0.0, 1.0, 0.0) + vec3(bump.x, 0.0, bump.y) * 0.5);
  vec3 toEye = eyePositionWS.xyz - vWorldPos.xyz;
  float l = length(toEye);
  toEye = l > 0.0 ? toEye / l : vec3(0.0, 1.0, 0.0);
  vec3 reflected = reflect(-toEye, n);
  vec3 sky = texture(cubeSampler, reflected).rgb;
  vec3 sun = g_sunAng.xyz;
  float s = length(sun);
  sun = s > 0.0 ? sun / s : vec3(0.0, 1.0, 0.0);
  float glint = pow(max(dot(reflected, sun), 0.0), 64.0);
  // The waves' slopes shade the water.
  float shade = 0.85 + 0.15 * bump.x;
  vec3 colour = sky * (0.5 + 0.5 * g_ambientColor.rgb) * shade + g_specularColor.rgb * glint;
  oC0 = vec4(hgFog(colour), 1.0);
}

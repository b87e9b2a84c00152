// The normal and diffuse pass: the world normal packed to 0..1 into the
// first target and the diffuse colour into the second. A normal map on
// stage 1 bends the normal; a decal on stage 2 lays over the colour.
void main() {
  vec3 n = vNormal.xyz;
  float l = length(n);
  n = l > 0.0 ? n / l : vec3(0.0, 0.0, 1.0);
#ifdef HAS_textureSamplerNormalMap
  vec3 m = texture(textureSamplerNormalMap, vTexCoord.xy).xyz * 2.0 - 1.0;
  vec3 t = vExtra.xyz;
  float tl = length(t);
  if (tl > 0.0) {
    t /= tl;
    n = normalize(m.x * t + m.y * cross(n, t) + m.z * n);
  }
#endif
  vec4 diffuse = texture(textureSamplerDiffuseMap, vTexCoord.xy);
#ifdef HAS_textureSamplerDecal
  vec4 decal = texture(textureSamplerDecal, vTexCoord.zw);
  diffuse.rgb = mix(diffuse.rgb, decal.rgb, decal.a);
#endif
  oC0 = vec4(n * 0.5 + 0.5, 1.0);
  oC1 = diffuse;
}

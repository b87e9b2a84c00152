// The depth pre-pass. The depth-pass target (R32F) holds the view depth: the
// distance along the view axis, the clip w. Post passes and soft particles
// read it as it is. Forms with normals also write the world normal, packed
// to 0..1, into the second target; a normal map on stage k bends it.
vec3 hgDepthNormal() {
  vec3 n = vNormal.xyz;
#ifdef HAS_textureSamplerNormalMap
  vec3 m = texture(textureSamplerNormalMap, vTexCoord.xy).xyz * 2.0 - 1.0;
  vec3 t = vExtra.xyz;
  vec3 b = cross(n, t);
  n = m.x * t + m.y * b + m.z * n;
#endif
  float l = length(n);
  return l > 0.0 ? n / l : vec3(0.0, 0.0, 1.0);
}

void main() {
  float alpha = 1.0;
#ifdef HAS_alphaTexture
  alpha = texture(alphaTexture, vTexCoord.xy).a;
#endif
  oC0 = vec4(vFogDepth.x, 0.0, 0.0, alpha);
  oC1 = vec4(hgDepthNormal() * 0.5 + 0.5, alpha);
}

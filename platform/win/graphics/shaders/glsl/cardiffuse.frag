// The normal and diffuse pass of the car bodies and of the two-layer
// terrain blend: the world normal packed to 0..1 into the first target and
// the surface colour into the second. The car's colour is its decal over
// the paint colours, or its bare metal; mud lies over it and scratches
// show bare metal through the damage map. The blend mixes its two diffuse
// layers (and normal maps) through the mask's red.
vec3 hgPassNormal(vec3 n, vec3 sampleValue) {
  if (min(sampleValue.x, min(sampleValue.y, sampleValue.z)) > 0.99) return n;
  vec3 m = sampleValue * 2.0 - 1.0;
  vec3 t = vExtra.xyz;
  float tl = length(t);
  if (tl <= 0.0) return n;
  t /= tl;
  return normalize(m.x * t + m.y * cross(n, t) + m.z * n);
}

void main() {
  vec2 uv = vTexCoord.xy;
  vec3 n = vNormal.xyz;
  float l = length(n);
  n = l > 0.0 ? n / l : vec3(0.0, 0.0, 1.0);
  vec4 diffuse = vec4(1.0);
#if defined(HAS_maskMap)
  float mask = texture(maskMap, uv).r;
  diffuse = mix(texture(diffuseMap0, uv), texture(diffuseMap1, uv), mask);
  n = hgPassNormal(n, mix(texture(normalMap, uv).xyz, texture(normalMap2, uv).xyz, mask));
#else
#ifdef HAS_normalMapSampler
  n = hgPassNormal(n, texture(normalMapSampler, uv).xyz);
#endif
#if defined(HAS_decalSampler)
  vec4 decal = texture(decalSampler, uv);
  diffuse = vec4(g_color0.rgb * mix(vec3(1.0), decal.rgb, decal.a), 1.0);
#elif defined(HAS_occSpecDirtMap)
  vec4 occSpec = texture(occSpecDirtMap, uv);
  diffuse = vec4(mix(g_color0.rgb, g_color1.rgb, clamp(g_tightness, 0.0, 1.0)) * occSpec.r, 1.0);
#endif
#ifdef HAS_mudScratchChromeBlend
  vec2 mudScratch = mudScratchChromeBlend.xy;
#else
  vec2 mudScratch = vec2(0.0);
#endif
#ifdef HAS_damageMapSampler
  diffuse.rgb = mix(diffuse.rgb, vec3(0.55), clamp(mudScratch.y * g_damageScale * texture(damageMapSampler, uv).r, 0.0, 1.0));
#endif
  diffuse.rgb = mix(diffuse.rgb, g_dirtColor.rgb, clamp(mudScratch.x + g_dirtScale, 0.0, 1.0));
#endif
  oC0 = vec4(n * 0.5 + 0.5, 1.0);
  oC1 = diffuse;
}

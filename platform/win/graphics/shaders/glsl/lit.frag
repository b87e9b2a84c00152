// The lit surface pixel stage. The diffuse colour comes from the diffuse
// texture, or from two or three terrain layers blended through the mask's
// red and green; a normal map turns the normal in the surface's texture
// frame (found from the screen-space slopes of position and uv). Lit pairs
// take the sun (ambient + diffuse) and the two fill lights at half
// strength, or four fading point lights; prelit pairs take the vertex
// colour. Then specular (scaled by a specular map), the pair's mask, decal,
// dirt, baked shadow and reflection; alpha; fog.
vec3 hgUnit(vec3 v, vec3 fallback) {
  float l = length(v);
  return l > 0.0 ? v / l : fallback;
}

// The normal turned by a tangent-space normal-map sample.
vec3 hgBump(vec3 n, vec3 sampleValue) {
  vec3 t = sampleValue * 2.0 - 1.0;
  vec3 dp1 = dFdx(vWorldPos.xyz), dp2 = dFdy(vWorldPos.xyz);
  vec2 duv1 = dFdx(vTexCoord.xy), duv2 = dFdy(vTexCoord.xy);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 tangent = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 bitangent = dp2perp * duv1.y + dp1perp * duv2.y;
  float m = max(dot(tangent, tangent), dot(bitangent, bitangent));
  if (m <= 0.0) return n;
  float s = inversesqrt(m);
  return hgUnit(tangent * s * t.x + bitangent * s * t.y + n * t.z, n);
}

void main() {
  vec2 uv = vTexCoord.xy;
  vec4 base = vec4(1.0);
#if defined(HAS_maskMap)
  vec4 mask = texture(maskMap, uv);
  base = texture(diffuseMap0, uv);
  base = mix(base, texture(diffuseMap1, uv), mask.r);
#ifdef HAS_diffuseMap2
  base = mix(base, texture(diffuseMap2, uv), mask.g);
#endif
#elif defined(HAS_diffuseMap0)
  base = texture(diffuseMap0, uv);
#ifdef HAS_diffuseMap1
  base.rgb *= texture(diffuseMap1, vTexCoord.zw).rgb;
#endif
#elif defined(HAS_textureSampler)
  base = texture(textureSampler, uv);
#endif

  vec3 n = hgUnit(vNormal.xyz, vec3(0.0, 1.0, 0.0));
#if defined(HAS_textureSamplerNormalMap)
  n = hgBump(n, texture(textureSamplerNormalMap, uv).xyz);
#elif defined(HAS_normalMap)
  vec3 bump = texture(normalMap, uv).xyz;
#ifdef HAS_normalMap2
  bump = mix(bump, texture(normalMap2, uv).xyz, 0.5);
#endif
  n = hgBump(n, bump);
#endif
  vec3 toLight = hgUnit(vExtra.xyz, vec3(0.0, 1.0, 0.0));
  vec3 toEye = hgUnit(vScreen.xyz, n);

  vec3 light = vec3(1.0);
#if defined(HAS_lightPoints) || defined(HAS_g_lightFalloffDistance)
  light = lightAmbient.rgb;
  for (int i = 0; i < 4; ++i) {
    float falloff = g_lightFalloffDistance[i];
    float fade = falloff > 0.0 ? clamp(1.0 - vExtra2[i] / falloff, 0.0, 1.0) : 0.0;
    fade = pow(fade, max(g_attenuationFactor, 0.0001));
    light += lightDiffuse[i].rgb * vColour[i] * fade;
  }
#elif defined(HAS_lightAmbient) && defined(HAS_lightDiffuse)
  light = lightAmbient.rgb + lightDiffuse.rgb * max(dot(n, toLight), 0.0);
  // The two fill lights, where the vertex stage had them (zero otherwise).
  if (dot(vExtra2.xyz, vExtra2.xyz) > 0.0) light += 0.5 * lightDiffuse.rgb * max(dot(n, normalize(vExtra2.xyz)), 0.0);
  if (dot(vFogDepth.yzw, vFogDepth.yzw) > 0.0) light += 0.5 * lightDiffuse.rgb * max(dot(n, normalize(vFogDepth.yzw)), 0.0);
#else
  light = vColour.rgb;
  base.a *= vColour.a;
#endif
  vec3 colour = base.rgb * light;

#if defined(HAS_g_specularPower) && !defined(HAS_g_lightFalloffDistance)
  float facing = max(dot(reflect(-toLight, n), toEye), 0.0);
  vec3 spec = pow(facing, max(g_specularPower, 1.0)) * g_specularScale * g_specularColor.rgb;
#ifdef HAS_lightSpecular
  spec *= lightSpecular.rgb;
#endif
#ifdef HAS_specularSampler
  spec *= texture(specularSampler, uv).rgb;
#endif
  if (dot(n, toLight) > 0.0) colour += spec;
#endif

#if defined(HAS_maskSampler) && defined(HAS_maskColor)
  colour *= mix(vec3(1.0), maskColor.rgb, texture(maskSampler, uv).r);
#endif
#if defined(HAS_decalSampler) || defined(HAS_decalMap)
#ifdef HAS_decalSampler
  vec4 decal = texture(decalSampler, vTexCoord.zw);
#else
  vec4 decal = texture(decalMap, vTexCoord.zw);
#endif
  colour = mix(colour, decal.rgb, decal.a);
#endif
#ifdef HAS_dirtSampler
  vec4 dirt = texture(dirtSampler, uv);
  colour = mix(colour, g_dirtColor.rgb * dirt.rgb, clamp(g_dirtScale * dirt.a, 0.0, 1.0));
#endif
#ifdef HAS_grimeMap
  colour *= mix(vec3(1.0), texture(grimeMap, uv).rgb, 0.5);
#endif
#ifdef HAS_textureSamplerShadowMap
  float lit = texture(textureSamplerShadowMap, vTexCoord.zw).r;
#ifdef HAS_shadowColor
  colour *= mix(shadowColor.rgb, vec3(1.0), lit);
#else
  colour *= lit;
#endif
#endif
#ifdef HAS_textureSamplerReflection
  // The view's own reflection target, read at this pixel's place on screen.
  vec2 screen = (hgVPos + vec2(0.5)) / vec2(textureSize(textureSamplerReflection, 0));
#ifdef HAS_g_screenSpaceUVAdjust
  screen = screen * g_screenSpaceUVAdjust.xy + g_screenSpaceUVAdjust.zw;
#endif
  vec3 reflection = texture(textureSamplerReflection, screen).rgb;
#ifdef HAS_g_reflectionColor
  reflection *= g_reflectionColor.rgb;
#endif
  colour = mix(colour, reflection, 0.25);
#endif
  float alpha = base.a;
#ifdef HAS_lightColour
  // Wheel blur: the disc's colour and its blur as alpha.
  colour *= lightColour.rgb;
  alpha *= lightColour.a;
#endif
#ifdef HAS_alphaValue
  alpha *= alphaValue;
#endif
  oC0 = vec4(hgFog(colour), alpha);
}

// Glass and cube-mapped surfaces: the diffuse texture, lit by the sun
// (lit pairs) or the vertex colour (prelit pairs); the level cube map's
// reflection of the eye, scaled by the reflection strength and the mask,
// added over it; self-illumination, specular and baked shadow; glass that
// refracts shows the scene behind it (the borrowed target) tinted by the
// glass colour where the texture is clear.
#if defined(HAS_cubeReflectionSampler)
#define HG_CUBE cubeReflectionSampler
#elif defined(HAS_textureSamplerReflection)
#define HG_CUBE textureSamplerReflection
#endif

vec3 hgUnit(vec3 v, vec3 fallback) {
  float l = length(v);
  return l > 0.0 ? v / l : fallback;
}

void main() {
  vec2 uv = vTexCoord.xy;
  vec4 base = texture(textureSampler, uv);
  vec3 n = hgUnit(vNormal.xyz, vec3(0.0, 1.0, 0.0));
#ifdef HAS_textureSamplerNormalMap
  vec3 t = texture(textureSamplerNormalMap, uv).xyz * 2.0 - 1.0;
  n = hgUnit(n + 0.25 * vec3(t.x, t.y, 0.0), n);
#endif
  vec3 toLight = hgUnit(vExtra.xyz, vec3(0.0, 1.0, 0.0));
  vec3 toEye = hgUnit(vScreen.xyz, n);
#if defined(HAS_lightAmbient) && defined(HAS_lightDiffuse)
  vec3 colour = base.rgb * (lightAmbient.rgb + lightDiffuse.rgb * max(dot(n, toLight), 0.0));
#else
  vec3 colour = base.rgb * vColour.rgb;
#endif
  float amount = s_reflectionStrength;
#ifdef HAS_maskSampler
  amount *= texture(maskSampler, uv).r;
#endif
#ifdef HG_CUBE
  vec3 reflection = texture(HG_CUBE, reflect(-toEye, n)).rgb * s_cubeColor.rgb * g_reflectionColor.rgb;
  colour += reflection * amount * 0.5;
#endif
#ifdef HAS_illuminationSampler
  colour += texture(illuminationSampler, uv).rgb * g_illuminateColor.rgb;
#endif
#ifdef HAS_g_specularPower
  vec3 spec = pow(max(dot(reflect(-toLight, n), toEye), 0.0), max(g_specularPower, 1.0)) * g_specularScale * g_specularColor.rgb *
              lightSpecular.rgb;
#ifdef HAS_specularSampler
  spec *= texture(specularSampler, uv).rgb;
#endif
  colour += spec;
#endif
#ifdef HAS_textureSamplerShadowMap
  colour *= texture(textureSamplerShadowMap, vTexCoord.zw).r;
#endif
  float alpha = base.a;
#ifdef HAS_targetSampler
  vec2 screen = (hgVPos + vec2(0.5)) / vec2(textureSize(targetSampler, 0));
  vec3 behind = texture(targetSampler, screen).rgb * s_glassColor.rgb;
  colour = mix(behind, colour, base.a);
  alpha = 1.0;
#else
  alpha *= s_glassColor.a;
#endif
#ifdef HAS_alphaValue
  alpha *= alphaValue;
#endif
  oC0 = vec4(hgFog(colour), alpha);
}

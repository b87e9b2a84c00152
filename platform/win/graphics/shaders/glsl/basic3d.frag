// The general 3D pixel stage: the diffuse texture (white without one); lit
// pairs light it with the ambient and diffuse colours of the first light,
// prelit pairs take the vertex colour; then the pair's decal, second
// texture, shadow texture, mask, dynamic colour, self-illumination, fresnel
// edge, projected haze and sky colour; alpha; fog.
vec3 hgNormal() {
  float l = length(vNormal.xyz);
  return l > 0.0 ? vNormal.xyz / l : vec3(0.0, 1.0, 0.0);
}

void main() {
  vec4 colour = vec4(1.0);
#ifdef HAS_textureSampler
  colour = texture(textureSampler, vTexCoord.xy);
#endif
#if defined(HAS_lightAmbient) && defined(HAS_lightDiffuse)
  float l = length(vExtra.xyz);
  vec3 toLight = l > 0.0 ? vExtra.xyz / l : vec3(0.0, 1.0, 0.0);
  colour.rgb *= lightAmbient.rgb + lightDiffuse.rgb * max(dot(hgNormal(), toLight), 0.0);
#elif !defined(HAS_lightColour) && !defined(HAS_maskColor)
  colour *= vColour;
#endif
#ifdef HAS_decalSampler
  vec4 decal = texture(decalSampler, vTexCoord.zw);
  colour.rgb = mix(colour.rgb, decal.rgb, decal.a);
#endif
#ifdef HAS_secondSampler
#ifdef HG_SECOND_SET
  colour.rgb *= texture(secondSampler, vTexCoord.zw).rgb;
#else
  colour.rgb *= texture(secondSampler, vTexCoord.xy).rgb;
#endif
#endif
#ifdef HAS_textureSamplerShadowMap
  float lit = texture(textureSamplerShadowMap, vTexCoord.zw).r;
#ifdef HAS_shadowColor
  colour.rgb *= mix(shadowColor.rgb, vec3(1.0), lit);
#else
  colour.rgb *= lit;
#endif
#elif defined(HAS_shadowColor)
  colour.rgb *= shadowColor.rgb;
#endif
#ifdef HAS_maskColor
  colour *= maskColor;
#endif
#ifdef HAS_g_dynamicColor
  colour *= g_dynamicColor;
#endif
#ifdef HAS_illuminationSampler
  colour.rgb += texture(illuminationSampler, vTexCoord.xy).rgb * g_illuminateColor.rgb;
#endif
#ifdef HAS_g_outerEdgeColor
  float v = length(vScreen.xyz);
  float facing = v > 0.0 ? abs(dot(hgNormal(), vScreen.xyz / v)) : 1.0;
  colour.rgb = mix(colour.rgb, g_outerEdgeColor.rgb, pow(clamp(1.0 - facing, 0.0, 1.0), max(g_innerScale, 0.001)));
#endif
#ifdef HAS_hazeSampler
  colour.rgb *= texture(hazeSampler, vExtra2.xy).rgb;
#endif
#ifdef HAS_lightColour
  colour *= lightColour;
#endif
#ifdef HAS_alphaValue
  colour.a *= alphaValue;
#endif
  oC0 = vec4(hgFog(colour.rgb), colour.a);
}

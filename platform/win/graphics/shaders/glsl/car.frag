// The car's body: the livery (and its effects layer), the painted body
// with its three paint colours and decal, bare metal blended between two
// colours, and the paint layers. The sun with two fill lights, specular,
// mud (towards the dirt colour) and scratches (towards bare metal through
// the damage map), the scene reflection read at this pixel's place on
// screen, alpha and fog.
vec3 hgCarUnit(vec3 v, vec3 fallback) {
  float l = length(v);
  return l > 0.0 ? v / l : fallback;
}

// The normal turned by a tangent-space normal-map sample; a blank (white)
// map leaves it as it is.
vec3 hgCarBump(vec3 n, vec3 sampleValue) {
  if (min(sampleValue.x, min(sampleValue.y, sampleValue.z)) > 0.99) return n;
  vec3 t = sampleValue * 2.0 - 1.0;
  vec3 dp1 = dFdx(vWorldPos.xyz), dp2 = dFdy(vWorldPos.xyz);
  vec2 duv1 = dFdx(vTexCoord.xy), duv2 = dFdy(vTexCoord.xy);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 tangent = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 bitangent = dp2perp * duv1.y + dp1perp * duv2.y;
  float m = max(dot(tangent, tangent), dot(bitangent, bitangent));
  if (m <= 0.0) return n;
  float s = inversesqrt(m);
  return hgCarUnit(tangent * s * t.x + bitangent * s * t.y + n * t.z, n);
}

void main() {
  vec2 uv = vTexCoord.xy;
  vec3 n = hgCarUnit(vNormal.xyz, vec3(0.0, 1.0, 0.0));
#ifdef HAS_normalMapSampler
  n = hgCarBump(n, texture(normalMapSampler, uv).xyz);
#endif
  vec3 toEye = hgCarUnit(vScreen.xyz, n);
  vec3 toLight = hgCarUnit(vExtra.xyz, vec3(0.0, 1.0, 0.0));
  float facing = clamp(dot(n, toEye), 0.0, 1.0);
#ifdef HAS_mudScratchChromeBlend
  vec2 mudScratch = mudScratchChromeBlend.xy;
#else
  vec2 mudScratch = vExtra2.xy;
#endif

  // The surface colour, and how strongly it shines (occlusion-specular).
  vec4 base = vec4(1.0);
  float shine = 1.0;
#if defined(HAS_paintSampler)
  base = texture(paintSampler, uv);
#elif defined(HAS_effectsSampler)
  base = texture(liverySampler, uv) * texture(effectsSampler, uv);
#elif defined(HAS_liverySampler)
  base = texture(liverySampler, uv);
#elif defined(HAS_decalSampler)
  // Three paint colours: the first head-on, the second towards the edges
  // (the sharper the higher the tightness), the third as a sheen.
  float edge = pow(1.0 - facing, 1.0 + 4.0 * max(g_tightness, 0.0));
  vec3 paint = mix(g_color0.rgb, g_color1.rgb, clamp(edge, 0.0, 1.0));
  paint = mix(paint, g_color2.rgb, clamp(g_tightness2, 0.0, 1.0) * (1.0 - facing));
  vec4 decal = texture(decalSampler, uv);
  base = vec4(paint * mix(vec3(1.0), decal.rgb, decal.a), 1.0);
#elif defined(HAS_occSpecDirtMap)
  vec4 occSpec = texture(occSpecDirtMap, uv);
  base = vec4(mix(g_color0.rgb, g_color1.rgb, clamp(g_tightness, 0.0, 1.0)) * occSpec.r, 1.0);
  shine = occSpec.g;
#endif
#ifdef HAS_occSpecSampler
  vec4 occSpec = texture(occSpecSampler, uv);
  base.rgb *= occSpec.r;
  shine = occSpec.g;
#endif
  vec3 colour = base.rgb;

  // Scratches show bare metal where the damage map allows.
#ifdef HAS_damageMapSampler
  float damage = clamp(mudScratch.y * g_damageScale * texture(damageMapSampler, uv).r, 0.0, 1.0);
  colour = mix(colour, vec3(0.55), damage);
  shine *= 1.0 - 0.5 * damage;
#endif

  // Light: the sun, and on the damaged and metal bodies two fill lights.
#if defined(HAS_lightAmbient)
  vec3 light = lightAmbient.rgb;
#if defined(HAS_g_damageScale)
  vec3 sunColour = lightDiffuse[0].rgb;
  vec3 fill2 = lightDiffuse[1].rgb, fill3 = lightDiffuse[2].rgb;
  vec3 sunSpecular = lightSpecular[0].rgb;
#elif defined(HAS_lightSpecular)
  vec3 sunColour = lightDiffuse.rgb;
  vec3 fill2 = lightDiffuse.rgb, fill3 = lightDiffuse.rgb;
  vec3 sunSpecular = lightSpecular.rgb;
#else
  vec3 sunColour = lightDiffuse.rgb;
  vec3 fill2 = vec3(0.0), fill3 = vec3(0.0);
  vec3 sunSpecular = vec3(0.0);
#endif
  light += sunColour * max(dot(n, toLight), 0.0);
#ifdef HAS_lightSpecular
  light += 0.5 * (fill2 * vColour.x + fill3 * vColour.y);
#endif
  colour *= light;
#ifdef HAS_g_specularPower
  float glint = pow(max(dot(reflect(-toLight, n), toEye), 0.0), max(g_specularPower, 1.0));
  if (dot(n, toLight) > 0.0) colour += glint * g_specularScale * g_specularColor.rgb * sunSpecular * shine;
#endif
#endif

  // The scene reflected: read at this pixel, stronger towards the edges.
  vec2 screen = (hgVPos + vec2(0.5)) / vec2(max(textureSize(reflectionSampler, 0), ivec2(1)));
  vec3 reflection = texture(reflectionSampler, screen).rgb;
#ifdef HAS_g_reflectionStrength
  reflection = reflection * g_reflectionHDR.y + vec3(g_reflectionHDR.x);
  reflection = mix(reflection, vec3(dot(reflection, vec3(0.299, 0.587, 0.114))), clamp(g_reflectionGreyScale, 0.0, 1.0));
  float fresnel = g_reflectionAmbient + (1.0 - g_reflectionAmbient) * pow(1.0 - facing, 1.0 + 4.0 * g_reflectionFalloff);
  colour += reflection * g_reflectionStrength * fresnel * shine;
#elif defined(HAS_paintSampler)
  colour += reflection * mudScratchChromeBlend.z;
#else
  colour += reflection * 0.1;
#endif

  // Mud lies over everything.
#ifdef HAS_g_dirtColor
  colour = mix(colour, g_dirtColor.rgb * (lightAmbient.rgb + sunColour * 0.5), clamp(mudScratch.x + g_dirtScale, 0.0, 1.0));
#endif
  float alpha = base.a;
#ifdef HAS_alphaValue
  alpha *= alphaValue;
#endif
  oC0 = vec4(hgFog(colour), alpha);
}

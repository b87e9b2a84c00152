// Shared by every pixel stage (after its declarations).
//
// Fog: the view depth arrives in vFogDepth.x and the world height in
// vWorldPos.y. gFogParams = (start, 1 / (end - start)): the fog amount grows
// from 0 at the start to 1 at the end. gFogHeightParams = (height, rate):
// above the height the fog thins at that rate. Disabled fog sends (0, 0) and
// (max, max): no fog anywhere.
float hgFogAmount() {
#ifdef HAS_gFogParams
  float f = clamp((vFogDepth.x - gFogParams.x) * gFogParams.y, 0.0, 1.0);
#else
  float f = 0.0;
#endif
#ifdef HAS_gFogHeightParams
  f *= clamp(1.0 - (vWorldPos.y - gFogHeightParams.x) * gFogHeightParams.y, 0.0, 1.0);
#endif
  return f;
}

vec3 hgFog(vec3 colour) {
#ifdef HAS_gFogColour
  return mix(colour, gFogColour.rgb, hgFogAmount());
#else
  return colour;
#endif
}

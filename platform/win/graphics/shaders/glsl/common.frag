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

// The depth-pass target holds the view depth (the clip w). Texels no surface
// wrote keep the clear (1 or less) or read 0 from an empty stage: far away.
float hgViewDepth(float stored) {
  return stored > 1.0 ? stored : 1.0e5;
}

// Screen position in -1..1 (y up) of a texture coordinate, and back.
vec2 hgNdcOfUv(vec2 uv) {
  return vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
}
vec2 hgUvOfNdc(vec2 ndc) {
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

// The world point seen at a screen position at view depth d, through an
// inverse view-projection: the clip point (x d, y d, z, d) whose world w is 1
// (an orthographic projection, whose w never changes, takes z = 0).
vec3 hgWorldFromDepth(vec2 ndc, float d, mat4 inverseViewProjection) {
  vec4 a = vec4(ndc * d, 0.0, d) * inverseViewProjection;
  vec4 b = vec4(0.0, 0.0, 1.0, 0.0) * inverseViewProjection;
  float z = abs(b.w) > 1.0e-12 ? (1.0 - a.w) / b.w : 0.0;
  vec4 p = a + z * b;
  return p.xyz / (abs(p.w) > 1.0e-12 ? p.w : 1.0);
}

// Rec. 601 luminance.
float hgLuminance(vec3 c) {
  return dot(c, vec3(0.299, 0.587, 0.114));
}

// Radial blur from uv towards centre: 16 samples over `reach` of the way,
// each weighted by decay to the power of its step; the weighted mean.
vec4 hgRadialBlur(sampler2D source, vec2 uv, vec2 centre, float reach, float decay) {
  vec2 step = (centre - uv) * reach / 16.0;
  vec4 sum = vec4(0.0);
  float weight = 1.0, total = 0.0;
  for (int i = 0; i < 16; ++i) {
    sum += texture(source, uv + step * float(i)) * weight;
    total += weight;
    weight *= clamp(decay, 0.0, 1.0);
  }
  return sum / max(total, 1.0e-6);
}

// Soft particles: the sprite fades out where it nears the scene behind it,
// over 1/g_softness of view depth (the depth-pass target on stage 12). The
// distorting form shows the scene (stage 1) moved by the sprite's red and
// green, scaled by g_distortionScale, instead of its own colour.
void main() {
  vec4 c = texture(textureSampler, vTexCoord.xy) * vColour;
  vec2 screen = hgUvOfNdc(vScreen.xy / (abs(vScreen.w) > 1.0e-12 ? vScreen.w : 1.0));
  float scene = hgViewDepth(texture(depthSampler, screen).r);
  float fade = clamp((scene - vFogDepth.x) * max(g_softness, 0.0), 0.0, 1.0);
#ifdef HAS_sceneSampler
  vec2 shift = (texture(textureSampler, vTexCoord.xy).rg * 2.0 - 1.0) * g_distortionScale;
  oC0 = vec4(texture(sceneSampler, screen + shift).rgb, c.a * fade);
#else
  oC0 = vec4(hgFog(c.rgb), c.a * fade);
#endif
}

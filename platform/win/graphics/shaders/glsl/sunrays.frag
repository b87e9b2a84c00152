// Sun rays: the image blurred towards the sun. g_lightPos.xy holds the sun
// as ((1 - X) / 2, (1 - Y) / 2) of its screen position: the texture position
// is (1 - x, y). g_godRayParams = (reach, decay, warp); the warping form
// first moves each pixel by the warp texture (stage 5, red and green around
// one half) times the warp value. g_blurColour tints the blurred image and
// its alpha says how much of it shows.
void main() {
  vec2 uv = vTexCoord.xy;
#ifdef HAS_warpSampler
  uv += (texture(warpSampler, vTexCoord.xy).rg * 2.0 - 1.0) * g_godRayParams.z;
#endif
  vec4 c = texture(sourceSampler, uv);
  vec2 sun = vec2(1.0 - g_lightPos.x, g_lightPos.y);
  vec4 blurred = hgRadialBlur(sourceSampler, uv, sun, g_godRayParams.x, g_godRayParams.y);
  oC0 = vec4(mix(c.rgb, blurred.rgb * g_blurColour.rgb, clamp(g_blurColour.a, 0.0, 1.0)), c.a);
}

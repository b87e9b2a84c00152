// Car windows: the scene behind (the borrowed target, read at this pixel)
// under the window's colour by its opacity, with a faint sheen for its
// reflectiveness; fog.
void main() {
  vec2 screen = (hgVPos + vec2(0.5)) / vec2(textureSize(reflectionSampler, 0));
  vec3 behind = texture(reflectionSampler, screen).rgb;
  vec3 colour = mix(behind, diffuse.rgb, diffuse.a) + vec3(reflectiveness * 0.25);
  oC0 = vec4(hgFog(colour), 1.0);
}

// Darkens what lies in a caster's shadow: a map texel nearer than the far
// plane (the cleared white) holds a caster. Fog fades the shadow out.
void main() {
  vec4 texel = texture(shadowSampler, vTexCoord.xy);
  float depth = dot(texel.rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
  float shadowed = depth < 0.999 ? 1.0 : 0.0;
  oC0 = vec4(0.0, 0.0, 0.0, 0.5 * shadowed * (1.0 - hgFogAmount()));
}

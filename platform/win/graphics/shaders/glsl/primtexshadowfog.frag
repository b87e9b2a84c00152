// The shadow map holds the caster's coverage: a covered texel darkens by half.
void main() {
  vec4 c = texture(textureSampler, vTexCoord.xy) * vColour;
  float shade = 1.0 - 0.5 * texture(shadowMapSampler, vExtra.xy).r;
  oC0 = vec4(hgFog(c.rgb * shade), c.a);
}

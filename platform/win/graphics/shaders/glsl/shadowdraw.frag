// Shadow receivers: each channel of a shadow map holds one shadow layer's
// coverage (level 0 alpha, level 1 green, level 2 red, the downward level
// blue; cleared to 0 where no caster is). The shader's channel mask picks the
// layer; the receiver's vertex colour is that layer's shadow colour with its
// strength in alpha. Fog fades the shadow out.
void main() {
  vec4 texel = texture(shadowSampler, vTexCoord.xy);
  float cover = dot(texel, shadowChannel);
  oC0 = vec4(vColour.rgb, vColour.a * cover * (1.0 - hgFogAmount()));
}

void main() {
  vec4 c = texture(decalSampler, vTexCoord.xy) * vColour;
  oC0 = vec4(hgFog(c.rgb), c.a);
}

void main() {
  oC0 = texture(textureSampler, vTexCoord.xy) * vColour;
}

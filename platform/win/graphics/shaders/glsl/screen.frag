// Sprite colour: texture times vertex colour.
void main() {
  oC0 = texture(textureSampler, vTexCoord.xy) * vColour;
}

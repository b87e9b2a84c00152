// Sprite colour with a second texture: both textures times the vertex colour.
void main() {
  oC0 = texture(textureSampler, vTexCoord.xy) * texture(secondSampler, vTexCoord.xy) * vColour;
}

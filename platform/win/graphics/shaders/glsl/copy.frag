// A plain copy of the source.
void main() {
  oC0 = texture(sourceSampler, vTexCoord.xy);
}

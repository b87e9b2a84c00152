void main() {
  oC0 = vec4(hgFog(vColour.rgb), vColour.a);
}

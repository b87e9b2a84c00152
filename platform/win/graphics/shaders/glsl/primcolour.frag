void main() {
  oC0 = vColour;
}

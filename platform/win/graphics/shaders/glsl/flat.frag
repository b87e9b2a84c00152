// The flat shader table: every surface in one plain colour.
void main() {
#ifdef HAS_alphaValue
  oC0 = vec4(1.0, 1.0, 1.0, 1.0);
#else
  oC0 = vec4(1.0);
#endif
}

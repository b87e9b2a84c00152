// Interlace: the image in bands g_verticalIncrement.x high (texture units);
// every second band is drawn at half brightness.
void main() {
  vec4 c = texture(sourceSampler, vTexCoord.xy);
  float band = g_verticalIncrement.x > 0.0 ? floor(vTexCoord.y / g_verticalIncrement.x) : 0.0;
  oC0 = vec4(mod(band, 2.0) >= 1.0 ? c.rgb * 0.5 : c.rgb, c.a);
}

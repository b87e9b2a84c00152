// Shadow-map generation. The map (A8R8G8B8, cleared to white) holds the
// caster depth seen from the light, 0..1, spread over red, green and blue
// (8 bits each); alpha is 1 where a caster is.
void main() {
  float d = clamp(gl_FragCoord.z, 0.0, 1.0);
  vec3 bits = fract(d * vec3(1.0, 255.0, 65025.0));
  bits.xy -= bits.yz / 255.0;
  oC0 = vec4(bits, 1.0);
}

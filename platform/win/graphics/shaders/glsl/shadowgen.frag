// Shadow-map generation; alpha is 1 where a caster is. A single map
// (cleared to white: far, no caster) holds the caster depth seen from the
// light, 0..1, spread over red, green and blue (8 bits each). The far value
// itself is white, as the clear: the layered maps draw their casters with
// the depth range pinned there, so each level's channel holds coverage 1.
void main() {
  float d = clamp(gl_FragCoord.z, 0.0, 1.0);
  vec3 bits = vec3(1.0);
  if (d < 1.0) {
    bits = fract(d * vec3(1.0, 255.0, 65025.0));
    bits.xy -= bits.yz / 255.0;
  }
  oC0 = vec4(bits, 1.0);
}

// The rear-view mirror: the mirror view (stage 1) inside the frame texture
// (stage 0), whose alpha cuts the mirror's shape.
void main() {
  vec4 frame = texture(sBaseTexture, vTexCoord.xy);
  vec4 mirror = texture(sExtraTexture, vec2(1.0 - vTexCoord.x, vTexCoord.y));
  oC0 = vec4(mix(mirror.rgb, frame.rgb, frame.a), 1.0) * vColour;
}

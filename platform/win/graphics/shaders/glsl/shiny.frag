// Shiny props: the diffuse texture with the cube map's reflection of the eye
// over it.
void main() {
  vec4 base = texture(textureSampler, vTexCoord.xy);
  vec3 n = normalize(vNormal.xyz + vec3(0.0, 1.0e-6, 0.0));
  vec3 toEye = vScreen.xyz;
  float l = length(toEye);
  toEye = l > 0.0 ? toEye / l : n;
  vec3 reflection = texture(cubeSampler, reflect(-toEye, n)).rgb;
  oC0 = vec4(mix(base.rgb, reflection, 0.4), base.a);
}

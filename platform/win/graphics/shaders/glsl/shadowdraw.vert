// Shadow receivers and shadow meshes, given in world space with their
// shadow-map coordinates; the texel offset moves the lookups.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  gl_Position = p * matWorldViewProj;
  vWorldPos = vec4(hgWorldPosition(p), 1.0);
  vFogDepth = vec4(gl_Position.w);
  vec2 offset = vec2(0.0);
#ifdef HAS_texelOffset
  offset = texelOffset.xy;
#endif
  vTexCoord = vec4(iTexCoord0.xy + offset, 0.0, 0.0);
  vColour = iColor0;
}

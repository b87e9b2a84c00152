// Vertex-coloured primitives.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  gl_Position = p * matWorldViewProj;
  vColour = iColor0;
  vWorldPos = vec4(hgWorldPosition(p), 1.0);
  vFogDepth = vec4(gl_Position.w);
}

// Screen-space sprites: position through the projection, texture coordinates
// through the 2D texture matrix (row vector (u, v, 1, 0)).
void main() {
  gl_Position = vec4(iPosition.xyz, 1.0) * matWorldViewProj;
  vTexCoord = vec4(gMtxTexture * vec4(iTexCoord0.xy, 1.0, 0.0), 0.0, 0.0);
  vColour = iColor0;
  vFogDepth = vec4(gl_Position.w);
  vWorldPos = vec4(iPosition.xyz, 1.0);
}

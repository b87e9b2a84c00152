// Soft particles: textured, vertex-coloured primitives that also hand on
// their clip position, so the pixel stage finds the scene depth behind them.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  gl_Position = p * matWorldViewProj;
  vTexCoord = vec4(gMtxTexture * vec4(iTexCoord0.xy, 1.0, 0.0), 0.0, 0.0);
  vColour = iColor0;
  vWorldPos = vec4(hgWorldPosition(p), 1.0);
  vFogDepth = vec4(gl_Position.w);
  vScreen = gl_Position;
}

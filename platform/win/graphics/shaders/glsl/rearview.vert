void main() {
  gl_Position = vec4(iPosition.xyz, 1.0) * gMtxWorldViewProj;
  vTexCoord = vec4(iTexCoord0.xy, 0.0, 0.0);
  vColour = iColor0;
}

void main() {
  gl_Position = vec4(iPosition.xyz, 1.0) * matWorldViewProj;
  vTexCoord = vec4(iTexCoord0.xy, 0.0, 0.0);
  vExtra = gBufferInfo;
}

// Full-screen and rectangle passes: position through the pass matrix, the
// texture coordinates scaled and moved by g_ScaleOffset where the pair has it.
void main() {
  gl_Position = vec4(iPosition.xyz, 1.0) * matWorldViewProj;
  vec2 uv = iTexCoord0.xy;
#ifdef HAS_g_ScaleOffset
  uv = uv * g_ScaleOffset.xy + g_ScaleOffset.zw;
#endif
  vTexCoord = vec4(uv, iTexCoord0.xy);
  vColour = iColor0;
}

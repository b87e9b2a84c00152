// Depth pre-pass and normal/diffuse pass: the position, the view depth, the
// world normal through the rotation rows (or the world matrix) and the
// texture coordinates.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  vec4 n = vec4(iNormal.xyz, 0.0);
#ifdef HAS_skinMatrixArray
  p = vec4(hgSkin(p), 1.0);
  n = vec4(hgSkin(n), 0.0);
#endif
  gl_Position = p * matWorldViewProj;
  vFogDepth = vec4(gl_Position.w);
  vTexCoord = vec4(iTexCoord0.xy, iTexCoord1.xy);
  vColour = iColor0;
#if defined(HAS_matWorldRot)
  vNormal = vec4(n.x * matWorldRot[0].xyz + n.y * matWorldRot[1].xyz + n.z * matWorldRot[2].xyz, 0.0);
#elif defined(HAS_matWorld)
  vNormal = vec4((matWorld * n).xyz, 0.0);
#else
  vNormal = n;
#endif
  vExtra = iTangent;
}

// Shared by every vertex stage (after its declarations). Positions are row
// vectors: a matrix written with setMatrix is applied as `v * M`, one written
// transposed (the three-row forms) as `M * v`.

#ifdef HAS_skinMatrixArray
// Skinned position or direction: four joints, weights from iBlendWeight.
vec3 hgSkin(vec4 v) {
  ivec4 j = ivec4(iBlendIndices + 0.5);
  int n = skinMatrixArray.length() - 1;
  vec4 w = iBlendWeight;
  return (skinMatrixArray[clamp(j.x, 0, n)] * v) * w.x + (skinMatrixArray[clamp(j.y, 0, n)] * v) * w.y +
         (skinMatrixArray[clamp(j.z, 0, n)] * v) * w.z + (skinMatrixArray[clamp(j.w, 0, n)] * v) * w.w;
}
#endif

// The world position of a vertex from the world matrix when the pair has one.
vec3 hgWorldPosition(vec4 p) {
#if defined(HAS_matWorld)
  return (matWorld * p).xyz;
#else
  return p.xyz;
#endif
}

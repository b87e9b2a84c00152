// The general 3D vertex stage: rigid or skinned position, world position and
// normal, texture coordinates through the 2x2 texture matrix and its
// translation (the second set in zw), the vertex colour, the view depth for
// fog, the light direction and the projected-texture coordinates.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  vec4 n = vec4(iNormal.xyz, 0.0);
#ifdef HAS_skinMatrixArray
  p = vec4(hgSkin(p), 1.0);
  n = vec4(hgSkin(n), 0.0);
#endif
  gl_Position = p * matWorldViewProj;
  vec3 world = hgWorldPosition(p);
  vWorldPos = vec4(world, 1.0);
#ifdef HAS_matWorld
  vNormal = vec4((matWorld * n).xyz, 0.0);
#else
  vNormal = n;
#endif
  vec2 uv = iTexCoord0.xy;
#ifdef HAS_textureTransform
  uv = vec2(uv.x * textureTransform.x + uv.y * textureTransform.z, uv.x * textureTransform.y + uv.y * textureTransform.w);
#endif
#ifdef HAS_textureTranslation
  uv += textureTranslation.xy;
#endif
  vTexCoord = vec4(uv, iTexCoord1.xy);
  vColour = iColor0;
  vFogDepth = vec4(gl_Position.w);
  vExtra = vec4(0.0, 1.0, 0.0, 0.0);
#ifdef HAS_lightDir
  vExtra = lightDir;
#endif
  vExtra2 = vec4(0.0);
#ifdef HAS_projectionTransform
  // Projected texture: world x and z through the 2x2 transform and offset.
  vec2 xz = world.xz;
  vExtra2.xy = vec2(xz.x * projectionTransform.x + xz.y * projectionTransform.z, xz.x * projectionTransform.y + xz.y * projectionTransform.w) +
               projectionTranslation.xy;
#endif
#ifdef HAS_cameraPos
  vScreen = vec4(cameraPos.xyz - world, 0.0);
#endif
#ifdef HAS_g_distortOffset
  vExtra2.zw = g_distortOffset.xy;
#endif
}

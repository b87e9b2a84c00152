// Textured, vertex-coloured primitives that receive the shadow map: the
// position relative to the shadow object, scaled by 1 / radius, gives the
// shadow-map coordinates.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  gl_Position = p * matWorldViewProj;
  vTexCoord = vec4(gMtxTexture * vec4(iTexCoord0.xy, 1.0, 0.0), 0.0, 0.0);
  vColour = iColor0;
  vec3 world = hgWorldPosition(p);
  vWorldPos = vec4(world, 1.0);
  vFogDepth = vec4(gl_Position.w);
  vExtra = vec4((world.xz - shadowMapPos.xz) * shadowMapPos.w * 0.5 + 0.5, 0.0, 0.0);
  vScreen = g_repositionParams;
}

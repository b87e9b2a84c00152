// World-space decals: vertices already in the world.
void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  gl_Position = p * matWorldViewProj;
  vWorldPos = p;
  vFogDepth = vec4(gl_Position.w);
  vTexCoord = vec4(iTexCoord0.xy, 0.0, 0.0);
  vColour = iColor0;
}

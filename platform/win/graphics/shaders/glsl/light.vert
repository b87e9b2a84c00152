// Deferred lights: the light's volume through its transform, handing on the
// clip position so the pixel stage reads the buffers under it.
void main() {
  gl_Position = vec4(iPosition.xyz, 1.0) * matWorldViewProj;
  vTexCoord = iTexCoord0;
  vColour = iColor0;
  vScreen = gl_Position;
}

// The lit surface vertex stage (normal-mapped, specular-mapped, terrain
// blends, glass, shiny props and the sea). Everything leaves in world space:
// vWorldPos the position, vNormal the normal, vScreen the way to the eye,
// vExtra the way to the sun, vExtra2.xyz and vFogDepth.yzw the two fill
// lights. Pairs flagged HG_MODEL_LIGHT receive their light directions in
// model space (their objects send them through the inverse world matrix).
// The point-light pair hands its four light distances in vExtra2 and the
// four facing terms in vColour; the car bodies hand the facing terms of
// their second and third lights in vColour.xy and mud and scratch in
// vExtra2.xy.
// HG_WORLD_ROWS: the world matrix arrives as it stands (row vectors).
vec3 hgToWorld(vec4 v) {
#if defined(HG_WORLD_ROWS)
  return (v * matWorld).xyz;
#elif defined(HAS_matWorld)
  return (matWorld * v).xyz;
#else
  return v.xyz;
#endif
}

vec3 hgLightWorld(vec4 l) {
#ifdef HG_MODEL_LIGHT
  return hgToWorld(vec4(l.xyz, 0.0));
#else
  return l.xyz;
#endif
}

void main() {
  vec4 p = vec4(iPosition.xyz, 1.0);
  vec4 n = vec4(iNormal.xyz, 0.0);
#ifdef HAS_skinMatrixArray
  p = vec4(hgSkin(p), 1.0);
  n = vec4(hgSkin(n), 0.0);
#endif
  gl_Position = p * matWorldViewProj;
  vec3 world = hgToWorld(p);
  vWorldPos = vec4(world, 1.0);
  vNormal = vec4(hgToWorld(n), 0.0);
  vec2 uv = iTexCoord0.xy;
#ifdef HAS_textureTranslation
  uv += textureTranslation.xy;
#endif
#ifdef HAS_gTextureScale
  // The sea: scaled and scrolled by the clock.
  uv = uv * gTextureScale.xy + gBumpSpeed.xy * gTimer;
#endif
  vTexCoord = vec4(uv, iTexCoord1.xy);
  vColour = iColor0;
  vFogDepth = vec4(gl_Position.w, 0.0, 0.0, 0.0);
  vScreen = vec4(0.0);
#if defined(HAS_cameraPos)
  vScreen = vec4(cameraPos.xyz - world, 0.0);
#elif defined(HAS_vCameraPos)
  vScreen = vec4(vCameraPos.xyz - world, 0.0);
#endif
  vExtra = vec4(0.0, 1.0, 0.0, 0.0);
#ifdef HAS_lightDir
  vExtra = vec4(hgLightWorld(lightDir), 0.0);
#endif
  vExtra2 = vec4(0.0);
#ifdef HAS_lightDir2
  vExtra2 = vec4(hgLightWorld(lightDir2), 0.0);
#endif
#ifdef HAS_lightDir3
  vFogDepth.yzw = hgLightWorld(lightDir3);
#endif
#ifdef HAS_modelSpaceLightDir2
  // The car's two further lights, in model space: their facing terms.
  vec3 nm = iNormal.xyz;
  float nl = length(nm);
  nm = nl > 0.0 ? nm / nl : vec3(0.0, 1.0, 0.0);
  vec3 l2 = modelSpaceLightDir2.xyz, l3 = modelSpaceLightDir3.xyz;
  vColour.x = dot(l2, l2) > 0.0 ? max(dot(nm, normalize(l2)), 0.0) : 0.0;
  vColour.y = dot(l3, l3) > 0.0 ? max(dot(nm, normalize(l3)), 0.0) : 0.0;
#endif
#if defined(HAS_g_mudArray) && defined(HAS_skinMatrixArray)
  // Mud and scratch of the car's damage pieces, by the vertex's joints.
  ivec4 jm = clamp(ivec4(iBlendIndices + 0.5), 0, g_mudArray.length() - 1);
  vExtra2.x = dot(iBlendWeight, vec4(g_mudArray[jm.x], g_mudArray[jm.y], g_mudArray[jm.z], g_mudArray[jm.w]));
  vExtra2.y = dot(iBlendWeight, vec4(g_scratchArray[jm.x], g_scratchArray[jm.y], g_scratchArray[jm.z], g_scratchArray[jm.w]));
#elif defined(HAS_g_mudScratch)
  vExtra2.xy = g_mudScratch.xy;
#endif
#ifdef HAS_lightPoints
  vec3 nw = normalize(vNormal.xyz + vec3(0.0, 1.0e-6, 0.0));
  for (int i = 0; i < 4; ++i) {
    vec3 toLight = lightPoints[i].xyz - world;
    float d = length(toLight);
    vExtra2[i] = d;
    vColour[i] = d > 0.0 ? max(dot(nw, toLight / d), 0.0) : 1.0;
  }
#endif
}

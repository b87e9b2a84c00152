// Linear depth for the effects: the depth-pass target already holds the view
// depth, so this is its copy with the empty texels pushed far away.
void main() {
  float d = hgViewDepth(texture(depthSampler, vTexCoord.xy).r);
  oC0 = vec4(d, d, d, 1.0);
}

-- Scene variables of the hub as a driver bay loads it for the yellow driver (its
-- last stage on the track "hub_yellow"): the same warm afternoon sun as the hub's
-- own track (hub.lua), so the lawns, roads and gates keep their colours.
sceneVars = {
  sunDir = {0.4, -1.0, 0.5},
  ambient = {105, 100, 100},
  diffuse = {190, 180, 160},
  specular = {240, 230, 210},
  fog = {230, 220, 195},
  fogNear = 300,
  fogFar = 2000,
}

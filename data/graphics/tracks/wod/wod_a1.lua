-- Scene variables of the wall of death: an evening light under the arena's
-- violet sky, a softer warm sun and a cooler ambient, with nearer haze round
-- the small arena.
-- The ambient and the sun's diffuse light together stay near 1 on ground the
-- sun faces, so the road, grass and white lines keep their colours instead of
-- washing out to white (the built-in defaults light such ground at over 1.5
-- times). The fog takes the colour of the sky's horizon.
sceneVars = {
  sunDir = {0.6, -1.0, 0.5},
  ambient = {110, 105, 125},
  diffuse = {180, 165, 150},
  specular = {220, 205, 195},
  fog = {192, 184, 208},
  fogNear = 150,
  fogFar = 1200,
}

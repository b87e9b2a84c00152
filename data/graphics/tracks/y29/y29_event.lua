-- Scene variables of the helicopter road with its chopper: the same bright
-- clear sun as the road without it.
-- The ambient and the sun's diffuse light together stay near 1 on ground the
-- sun faces, so the road, grass and white lines keep their colours instead of
-- washing out to white (the built-in defaults light such ground at over 1.5
-- times). The fog takes the colour of the sky's horizon.
sceneVars = {
  sunDir = {-0.4, -1.0, 0.5},
  ambient = {100, 105, 115},
  diffuse = {200, 195, 180},
  specular = {245, 240, 230},
  fog = {224, 238, 248},
  fogNear = 500,
  fogFar = 3000,
}

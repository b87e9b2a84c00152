-- Scene variables of the bullet-train line: a warm dusk, an orange sun
-- behind the grid as the cars face down the line and a purple ambient under
-- the dusk sky.
-- The ambient and the sun's diffuse light together stay near 1 on ground the
-- sun faces, so the road, grass and white lines keep their colours instead of
-- washing out to white (the built-in defaults light such ground at over 1.5
-- times). The fog takes the colour of the sky's horizon.
sceneVars = {
  sunDir = {-0.4, -1.0, -0.8},
  ambient = {115, 105, 125},
  diffuse = {200, 165, 130},
  specular = {240, 200, 170},
  fog = {240, 176, 144},
  fogNear = 400,
  fogFar = 2400,
}

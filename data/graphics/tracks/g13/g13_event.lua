-- Scene variables of the snowball slope: a cold, pale winter sun and a bluish
-- ambient.
-- The ambient and the sun's diffuse light together stay near 1 on ground the
-- sun faces, so the road, grass and white lines keep their colours instead of
-- washing out to white (the built-in defaults light such ground at over 1.5
-- times). The fog takes the colour of the sky's horizon.
sceneVars = {
  sunDir = {0.4, -1.0, 0.4},
  ambient = {105, 110, 120},
  diffuse = {170, 175, 175},
  specular = {235, 240, 250},
  fog = {216, 230, 242},
  fogNear = 400,
  fogFar = 2400,
}

-- Scene variables of the sample crash course, laid over the slalom course's
-- ground: the same clear afternoon sun from behind the cars.
-- The ambient and the sun's diffuse light together stay near 1 on ground the
-- sun faces, so the road, grass and white lines keep their colours instead of
-- washing out to white (the built-in defaults light such ground at over 1.5
-- times). The fog takes the colour of the sky's horizon.
sceneVars = {
  sunDir = {-0.3, -1.0, 0.6},
  ambient = {100, 100, 110},
  diffuse = {190, 185, 170},
  specular = {240, 235, 225},
  fog = {216, 230, 242},
  fogNear = 300,
  fogFar = 2000,
}

-- Scene variables of the sample drag strip: a clear midday sun. The ambient and
-- the sun's diffuse light together stay near 1 on ground the sun faces, so the
-- strip's light chequers and the scenery keep their colours instead of washing
-- out to white (the built-in defaults light such ground at over 1.5 times).
sceneVars = {
  sunDir = {0.5, -1.0, 0.3},
  ambient = {100, 100, 110},
  diffuse = {190, 185, 170},
  specular = {240, 235, 225},
  fog = {200, 215, 235},
  fogNear = 400,
  fogFar = 2400,
}


-- Scene variables of the sample hub (every stage races on the track "hub"): a
-- warm afternoon sun. The ambient and the sun's diffuse light together stay near
-- 1 on ground the sun faces, so the lawns, roads and gates keep their colours
-- instead of washing out to white (the built-in defaults light such ground at
-- over 1.5 times).
sceneVars = {
  sunDir = {0.4, -1.0, 0.5},
  ambient = {105, 100, 100},
  diffuse = {190, 180, 160},
  specular = {240, 230, 210},
  fog = {230, 220, 195},
  fogNear = 300,
  fogFar = 2000,
}


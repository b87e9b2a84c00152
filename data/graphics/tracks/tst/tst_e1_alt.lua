-- The alternative lighting of the loop level, used inside its lighting zone
-- (the covered north edge): dim and blue, with nearer fog.
sceneVars = {
  sunDir = {0.0, -1.0, 0.0},
  ambient = {60, 65, 90},
  diffuse = {90, 95, 130},
  specular = {100, 100, 120},
  fog = {70, 75, 100},
  fogNear = 60,
  fogFar = 400,
}

sceneVarsExtension = {
  shadowColour = {5, 5, 10, 230},
  shadowAmbientColour = {1, 1, 2, 230},
}

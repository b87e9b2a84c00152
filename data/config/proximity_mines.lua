-- The helicopter events' mine drops, one table per level: the nodes of the
-- level's path where the helicopter drops mines, each mine from one of its
-- four mounts (detach_point 0..3) onto a "ProximityMineTarget" of the level
-- (targetId; registered as "<level>_<targetId>"), and how the helicopter flies.
y21_event = {
  minSafeDistanceFromPlayer = 120,
  minHelicopterSpeed = 10,
  maxHelicopterSpeed = 30,
  lastNodeId = 10,
  propVfxName = "proxmine",
  hoverAtLastNode = false,
  nodes = {
    { id = 3, mines = { { detach_point = 0, targetId = "t1" }, { detach_point = 1, targetId = "t2" } } },
    { id = 6, mines = { { detach_point = 2, targetId = "t3" } } },
    { id = 7, mines = { { detach_point = 3, targetId = "t4" } } },
    { id = 9, mines = { { detach_point = 0, targetId = "t5" } } },
  },
}

-- The chopper level: the same road; the helicopter hovers at the end.
y29_event = {
  minSafeDistanceFromPlayer = 120,
  minHelicopterSpeed = 10,
  maxHelicopterSpeed = 30,
  lastNodeId = 10,
  propVfxName = "proxmine",
  hoverAtLastNode = true,
  nodes = {
    { id = 3, mines = { { detach_point = 0, targetId = "t1" } } },
    { id = 6, mines = { { detach_point = 1, targetId = "t3" } } },
    { id = 9, mines = { { detach_point = 2, targetId = "t5" } } },
  },
}

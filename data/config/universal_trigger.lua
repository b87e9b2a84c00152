-- What the universal triggers start, by event name, then by the trigger's entity
-- name: effects of the level's effect list, sounds of the game's sound table and
-- animated objects of the level. Of two records of one trigger name the first wins.
tst_dragrace = { triggers = {
  { triggerName = "side_universal",
    VFXNames = { { VFXName = "side_flare" } },
    SFXnames = { { SFXname = "univPickup" } } },
  { triggerName = "side_universal", VFXNames = { { VFXName = "never_used" } } },
} }

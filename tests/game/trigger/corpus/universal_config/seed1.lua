g1_event = { triggers = {
  { triggerName = "uni", VFXNames = { { VFXName = "fx_a" }, { VFXName = "fx_b" } },
    SFXnames = { { SFXname = "univPickup" } }, ANMnames = { { ANMname = "door" } } },
  { triggerName = "uni", VFXNames = { { VFXName = "fx_c" } } },
} }

g1_event = { triggers = { nil, 5, { triggerName = 7 }, { triggerName = "other", VFXNames = { nil, {}, { VFXName = 3 } } },
  { triggerName = "uni", SFXnames = { [3] = { SFXname = "x" }, k = { SFXname = "y" } } } } }

-- The career: groups named by driver colour and stage, each a table of events.
-- Every event names its level ("art"), its layout ("design") and its goals
-- ({type, parameter, value}; the first goal's type is the event type).
progression = {
  green_stage1 = {
    -- Time trial on the loop level.
    tst_timetrial = {
      game = 1,
      art = "tst_e1",
      design = "tst",
      time = 120,
      Laps = 1,
      HudIcon = 30,
      respawnAllowed = true,
      showInProgression = true,
      eventOrder = 1,
      goals = { {30, 0, 60}, {30, 0, 45}, {30, 0, 35} },
    },
    -- Drag race on the straight level.
    tst_dragrace = {
      game = 1,
      art = "tst_d1",
      design = "tst",
      time = 60,
      Laps = 1,
      HudIcon = 14,
      showInProgression = true,
      eventOrder = 2,
      goals = { {14, 0, 12}, {14, 0, 10}, {14, 0, 9} },
      predecessors = { { "tst_timetrial" } },
    },
  },
}

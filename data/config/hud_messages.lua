-- The HUD message groups of the sample events: which scoring messages an event
-- scores and shows, their priority (0 to 3; 2 and above extend the combo) and
-- which messages chain together (those listed in one group).
local races = { "tst_dragrace", "tst_timetrial", "g1_event", "wod_event" }
-- The slalom course's events: the cone slaloms score each gate passed, the
-- slalom sprints show each gate cleared.
local slaloms = { "g13_event", "tst_timetrial", "l1_slalom",
  "b8_event", "b17_event", "b20_event", "g3_event", "g9_event", "g12_event", "g18_event", "g21_event",
  "r4_event", "r13_event", "r19_event", "r22_event", "y18_event", "y27_event",
  "b15_event", "g16_event", "g25_event", "g7_event", "r2_event", "r17_event", "r20_event",
  "y1_event", "y7_event", "y10_event", "y16_event", "y25_event" }
-- The wall of death, the drag race and the crash courses score every thing
-- wrecked (crash damage); the ghost drivers score keeping close behind the ghost.
local crashes = { "wod_event", "tst_dragrace",
  "b7_event", "b10_event", "b16_event", "g11_event", "g17_event", "g20_event", "g26_event",
  "r18_event", "r21_event", "y17_event", "y20_event", "y26_event" }
local ghosts = { "b9_event", "b12_event", "b18_event", "b21_event", "g4_event", "g19_event", "g22_event",
  "r5_event", "r14_event", "r23_event", "y4_event", "y19_event", "y22_event", "y28_event" }
local stunts = { "tst_dragrace", "y21_event", "y29_event", "g13_event", "r26_event", "tf1_drift", "tk1_stunt" }

MsgGroups = {
  drift = {
    { msgType = 0, priority = 2, events = stunts },
    { msgType = 2, priority = 2, events = stunts },
    { msgType = 5, priority = 2, events = stunts },
    { msgType = 6, priority = 2, events = stunts },
    { msgType = 102, priority = 2, events = stunts },
    -- A completed donut pad.
    { msgType = 3, priority = 2, events = stunts },
    -- The drift course's drift-points plate.
    { msgType = 39, priority = 2, events = { "tf1_drift" } },
  },
  air = {
    { msgType = 7, priority = 2, events = stunts },
    { msgType = 8, priority = 2, events = stunts },
    { msgType = 9, priority = 2, events = stunts },
    { msgType = 10, priority = 3, events = stunts },
    { msgType = 14, priority = 2, events = stunts },
    { msgType = 15, priority = 2, events = stunts },
    { msgType = 16, priority = 3, events = stunts },
    { msgType = 20, priority = 2, events = stunts },
    { msgType = 21, priority = 2, events = stunts },
    { msgType = 22, priority = 3, events = stunts },
    { msgType = 26, priority = 2, events = stunts },
    { msgType = 27, priority = 2, events = stunts },
    { msgType = 28, priority = 3, events = stunts },
    { msgType = 40, priority = 2, events = stunts },
    { msgType = 41, priority = 2, events = stunts },
    -- The long jump's 75 m mark and its landing.
    { msgType = 42, priority = 2, events = stunts },
    { msgType = 43, priority = 2, events = stunts },
    { msgType = 42, priority = 3, events = stunts },
    { msgType = 43, priority = 3, events = stunts },
    -- A landing chains with the air stunts (in the wheelie event with the ground ones).
    { msgType = 95, priority = 2, events = { "TST_DRAGRACE", "y21_event" } },
    { msgType = 96, priority = 2, events = stunts },
  },
  ground = {
    { msgType = 54, priority = 2, events = stunts },
    { msgType = 56, priority = 3, events = stunts },
    { msgType = 57, priority = 2, events = stunts },
    { msgType = 59, priority = 3, events = stunts },
    { msgType = 95, priority = 1, events = { "y29_event" } },
  },
  damage = {
    { msgType = 66, priority = 1, events = crashes },
    { msgType = 67, priority = 1, events = crashes },
  },
  follow = {
    { msgType = 97, priority = 1, events = ghosts },
  },
  slalom = {
    { msgType = 60, priority = 1, events = slaloms },
    { msgType = 61, priority = 1, events = slaloms },
    { msgType = 62, priority = 1, events = slaloms },
    { msgType = 63, priority = 1, events = slaloms },
  },
  time = {
    { msgType = 64, priority = 1, events = races },
  },
  pickups = {
    { msgType = 65, priority = 0, events = races },
    { msgType = 104, priority = 0, events = races },
  },
  speed = {
    { msgType = 103, priority = 2, events = races },
    { msgType = 76, priority = 1, events = races },
  },
  bonus = {
    { msgType = 101, priority = 0, events = { "tst_dragrace", "TST_TIMETRIAL", "y21_event", "y29_event" } },
  },
}

-- The lockable items: one row each, {name, unlocking event or token cost}.
-- A row's position indexes the item's lock state in saved profiles: append
-- new rows at the end, or older profiles read as damaged.
items = {
  -- green vehicles: the first ("quontel") is every driver's from the start, so it
  -- has no row (a name in no row is never locked); this row only keeps the
  -- positions of the rows after it, which saved profiles index. The second
  -- opens with the top-speed run, an event of the first stage's page, so that a
  -- new green driver meets the unlock screen early.
  { "starter_green", 0 },
  { "kq9", "g1_event" },
  { "trusk", "g12_event" },
  { "skyvrolt", "g16_event" },
  { "vorgatg", "g19_event" },
  { "qwv", "g22_event" },
  -- blue vehicles: the first ("yorrel") is every driver's from the start, so it
  -- has no row (a name in no row is never locked); this row only keeps the
  -- positions of the rows after it, which saved profiles index.
  { "starter_blue", 0 },
  { "swevel", "b8_event" },
  { "kelvo", "b12_event" },
  { "vandril", "b16_event" },
  { "vorgatb", "b19_event" },
  { "kvando", "b22_event" },
  -- yellow vehicles: the first ("ventso") is every driver's from the start, so it
  -- has no row (a name in no row is never locked); this row only keeps the
  -- positions of the rows after it, which saved profiles index.
  { "starter_yellow", 0 },
  { "grumbo", "y10_event" },
  { "plisset", "y17_event" },
  { "dunmo", "y20_event" },
  { "vorgaty", "y23_event" },
  { "zt77", "y26_event" },
  -- red vehicles: the first ("mokra1") is every driver's from the start, so it
  -- has no row (a name in no row is never locked); this row only keeps the
  -- positions of the rows after it, which saved profiles index.
  { "starter_red", 0 },
  { "frennik", "r7_event" },
  { "brevik", "r14_event" },
  { "hopsca", "r17_event" },
  { "zepna", "r20_event" },
  { "vorgatr", "r23_event" },
  -- Liveries two and three of every vehicle are bought with tokens.
  { "quontel_liv2", 250.9 }, { "quontel_liv3", 0 },
  { "kq9_liv2", 150 }, { "kq9_liv3", 250 },
  { "trusk_liv2", 200 }, { "trusk_liv3", 300 },
  { "skyvrolt_liv2", 250 }, { "skyvrolt_liv3", 350 },
  { "vorgatg_liv2", 300 }, { "vorgatg_liv3", 400 },
  { "qwv_liv2", 350 }, { "qwv_liv3", 450 },
  { "yorrel_liv2", 100 }, { "yorrel_liv3", 200 },
  { "swevel_liv2", 150 }, { "swevel_liv3", 250 },
  { "kelvo_liv2", 200 }, { "kelvo_liv3", 300 },
  { "vandril_liv2", 250 }, { "vandril_liv3", 350 },
  { "vorgatb_liv2", 300 }, { "vorgatb_liv3", 400 },
  { "kvando_liv2", 350 }, { "kvando_liv3", 450 },
  { "ventso_liv2", 100 }, { "ventso_liv3", 200 },
  { "grumbo_liv2", 150 }, { "grumbo_liv3", 250 },
  { "plisset_liv2", 200 }, { "plisset_liv3", 300 },
  { "dunmo_liv2", 250 }, { "dunmo_liv3", 350 },
  { "vorgaty_liv2", 300 }, { "vorgaty_liv3", 400 },
  { "zt77_liv2", 350 }, { "zt77_liv3", 450 },
  { "mokra1_liv2", 100 }, { "mokra1_liv3", 200 },
  { "frennik_liv2", 150 }, { "frennik_liv3", 250 },
  { "brevik_liv2", 200 }, { "brevik_liv3", 300 },
  { "hopsca_liv2", 250 }, { "hopsca_liv3", 350 },
  { "zepna_liv2", 300 }, { "zepna_liv3", 400 },
  { "vorgatr_liv2", 350 }, { "vorgatr_liv3", 450 },
  { "customColor", 500 },
  -- Gallery pictures and movies, opened by events.
  { "gallery_concept1", "g4_event" },
  { "gallery_concept2", "b9_event" },
  { "gallery_concept3", "y15_event" },
  { "gallery_concept4", "r13_event" },
  { "gallery_movie1", "g26_event" },
  { "gallery_movie2", "r25_event" },
  -- The drivers' stunt buttons, bought with tokens on the driver select. At the end:
  -- a row added in the middle would move the rows saved profiles index.
  { "AM_GreenStuntBtn", 10 },
  { "AM_BlueStuntBtn", 15 },
  { "AM_YellowStuntBtn", 20 },
  { "AM_RedStuntBtn", 0 },
  -- The archives' gallery: ten pictures and seven clips, opened by events.
  { "CON01", "g3_event" },
  { "CON02", "g7_event" },
  { "CON03", "g9_event" },
  { "CON04", "b4_event" },
  { "CON05", "b7_event" },
  { "CON06", "b10_event" },
  { "CON07", "g11_event" },
  { "CON08", "g13_event" },
  { "CON09", "b14_event" },
  { "CON10", "g20_event" },
  { "VCBINK01", "g8_event" },
  { "VCBINK02", "b5_event" },
  { "VCBINK03", "g14_event" },
  { "VCBINK04", "b16_event" },
  { "VCBINK05", "g18_event" },
  { "VCBINK06", "b20_event" },
  { "VCBINK07", "g24_event" },
}

-- The token totals the collection achievements compare against.
tokenLimits = {
  TotalTokensInGame = 40,
  TotalSecretTokensInGame = 4,
}

-- Music playlists: each lists tracks by name; a track plays the loose file
-- audio/music/<name>.ogg beside the packs.
fe = { "fe_theme" }
be_green = { "green_a", "green_b" }
be_blue = { "blue_a" }
be_yellow = { "yellow_a", "yellow_b", "yellow_c" }
be_red = { "red_a", "short" }

-- The credits roll, one row per line in order: { text, is-key, font, scale, highlight }.
-- is-key non-zero: the text is a localisation key. The font indexes the UI fonts;
-- scale (both axes) and highlight may be left out. An empty text is a blank row.
credits = {
  { "CreditsTitle", 1, 1, 1.0, true },
  { "", 0, 5 },
  { "Pelmar", 0, 1, 1.25, true },
  { "CreditsProgramming", 1, 5 },
  { "The engine team", 0, 6 },
  { "", 0, 5 },
  { "Art and levels", 0, 5, 1.0, true },
  { "The art team", 0, 6, 0.8 },
  { "", 0, 5 },
  { "With thanks to everyone who drove the sample tracks more times than anyone should, and then once more for the pictures", 0, 6 },
  { "Unbreakable_words_like_this_one_are_wider_than_any_line_of_the_roll_can_hold_and_still_roll", 0, 6 },
  { "", 0, 5 },
  { "Thank you for playing", 0, 5, 1.0, true },
}

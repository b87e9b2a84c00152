-- The credits roll, one row per line in order: { text, is-key, font, scale, highlight }.
-- is-key non-zero: the text is a localisation key. The font indexes the UI fonts;
-- scale (both axes) and highlight may be left out. An empty text is a blank row.
-- Each line fits the narrowest place that rolls it, the archives' display, whole.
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
  { "With thanks to everyone who drove", 0, 6 },
  { "the sample tracks more times than anyone should", 0, 6 },
  { "", 0, 5 },
  { "Thank you for playing", 0, 5, 1.0, true },
}

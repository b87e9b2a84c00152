// Localised texts for the menus: the string manager's text of a key, or a single
// space while no string manager exists (as for a key the table lacks).
#pragma once
#include <cstddef>

const char* localisedText(const char* key);
// Copies at most size - 1 bytes of text into out, always terminated.
void copyMenuText(char* out, size_t size, const char* text);
// Plays a menu sound once at volume 1 without position (nothing without audio).
void playMenuSound(const char* name);

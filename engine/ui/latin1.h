// Case folding of Latin-1 texts.
#pragma once

// Lower-cases a zero-terminated text in place: "A".."Z" and the Latin-1
// capitals 0xC0..0xDE (except the multiplication sign 0xD7). Null does nothing.
void toLowerLatin1(char* text);

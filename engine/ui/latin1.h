// Case folding of Latin-1 texts.
#pragma once

// Lower-cases a zero-terminated text in place and returns it: 'A'..'Z', 0x8C (to 0x9C)
// and the Latin-1 capitals 0xC0-0xC2, 0xC4-0xCF, 0xD1-0xD4, 0xD6, 0xD8-0xDC.
// Kept as is: 0xC3, 0xD0, 0xD5, 0xD7, 0xDD and 0xDE stay, as the stored name hashes
// and the key tables were made that way. Null does nothing.
char* toLowerLatin1(char* text);

#pragma once
// Checks a ".bullet" file before the physics library's parser sees it. The
// library's parser trusts the file: it reads chunk headers and bodies without
// comparing them with the buffer's length, indexes its type tables with
// numbers from the file, and scans the whole buffer for its marker texts. A
// file that passes this check stays inside its buffer for all of that:
//   - the 12-byte header ("BULLET", precision 'f' or 'd', pointer size '_' or
//     '-', endianness 'v' or 'V', three version digits);
//   - chunks from byte 12, each header and body inside the file, no negative
//     length, ending with the "DNA1" chunk (the library's own end of data),
//     optionally followed by one empty "ENDB" chunk, and nothing after;
//   - the type description in "DNA1": every count, name, type and struct
//     inside the chunk, every index within its table, every struct's members
//     adding up to its stated length, pointer size as the header says;
//   - every data chunk: its struct index within the description, at least one
//     struct, and as many structs as it claims fitting in its length;
//   - the chunks the importer turns into objects (shapes, bodies, collision
//     objects, constraints, worlds, triangle maps, bounding trees) made of the
//     struct the importer reads for them, and shapes and constraints of a
//     kind whose struct matches their kind field;
//   - none of the library's marker texts anywhere else in the file ("REND"
//     only as the code of an empty first chunk without a struct, which ends
//     the parser's scan before the type description).
#include <cstddef>
#include <cstdint>
#include <string>

// True when the file may be handed to the parser; otherwise false with a
// reason in `error`.
bool checkBulletFile(const uint8_t* data, size_t size, std::string* error = nullptr);

// Bytes of zeros to keep after a checked file in the buffer handed to the
// parser: its marker scan compares a few bytes beyond the last position.
constexpr size_t kBulletFileTailPadding = 16;

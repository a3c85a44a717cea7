#pragma once
// An account number's 8-character code: letters for the number's range and high digits, then
// four decimal digits.
#include <cstdint>

// Writes the code and a terminator into out (9 bytes); 0 when the id forms a code, -1 when it
// does not (the letters written so far stay).
int FormatIdCode(uint32_t id, char* out);
// The same code as UTF-16 into out (9 units, terminated): whatever FormatIdCode wrote, also for an
// id without a code. 1 when any character was written, 0 otherwise or for a null out.
int FormatIdCodeWide(uint32_t id, wchar_t* out);

// 1 when the value forms an 8-character code, written zero-terminated into the destination of
// 9 bytes; 0 otherwise.
int IdToCode(uint32_t value, char* destination);

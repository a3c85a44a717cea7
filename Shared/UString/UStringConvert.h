#pragma once
// Conversion between UTF-8 (protocol and several data files) and UTF-16 (everything in memory).
// Only one- to three-byte sequences exist for this program; each UTF-16 unit is encoded on its
// own, surrogates included. Two characters are folded to their full-width forms on the way in.

namespace ustring {

// The unit that stands for a UTF-8 sequence cut short by the end of the source.
constexpr wchar_t kReplacementUnit = 0xFFFD;

// Number of continuation bytes that follow a lead byte: 2 for 0xE0..0xFF, 1 for 0xC0..0xDF.
int Utf8TrailCount(unsigned char lead);

// U+301C -> U+FF5E, U+2212 -> U+FF0D; every other unit unchanged.
wchar_t SubstituteCodePoint(wchar_t unit);

// Encodes up to count units (count < 0: up to the source's 0 unit). With a null destination
// only counts. A character that does not fit whole ends the conversion; a 0 byte follows the
// last character when there is room. Returns the bytes produced, terminator excluded.
int Utf16ToUtf8(char* dest, int destSize, const wchar_t* src, int count);

// Decodes up to count bytes (count < 0: up to the source's 0 byte). Never reads past the count
// or the terminator: a sequence cut short by either becomes U+FFFD. With a full destination it
// returns the count so far without a terminator; otherwise a 0 unit follows when there is room.
// Returns the units produced.
int Utf8ToUtf16(wchar_t* dest, int destSize, const char* src, int count);

} // namespace ustring

using ustring::SubstituteCodePoint;
using ustring::Utf16ToUtf8;
using ustring::Utf8ToUtf16;
using ustring::Utf8TrailCount;

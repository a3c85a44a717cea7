#pragma once
// One loaded text table: UTF-16 strings addressed through index entries {string number,
// parameter}. The file image is kept whole; Attach checks every count and offset against the
// image, unscrambles it once and builds the table of string addresses beside it.
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct S_TEXT_TABLE_HEADER {
    uint32_t m_nUnused0;   // +0
    uint32_t m_nEntries;   // +4  N: index entries
    uint32_t m_nStrings;   // +8  M: strings
    uint32_t m_nDataSize;  // +12 S: bytes of string data
    uint32_t m_nFlags;     // +16 bit 0 scrambled, bit 31 offsets resolved
    uint32_t m_nUnused20;  // +20
    uint32_t m_nVersion;   // +24 0x10000 or above: a 16-byte stamp follows
    uint32_t m_nUnused28;  // +28
};
#pragma pack(pop)
static_assert(sizeof(S_TEXT_TABLE_HEADER) == 32, "text table header is 32 bytes");

namespace texttable {

constexpr uint32_t kFlagScrambled = 0x1;
constexpr uint32_t kFlagResolved = 0x80000000u;
constexpr uint32_t kStampVersion = 0x10000;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kStampSize = 16;

// The fixed 128-bit stamp of each of the four tables (words in file order).
constexpr uint32_t kStamps[4][4] = {
    {0x54585431u, 0x9E3779B9u, 0x0A11CE01u, 0x00010001u},
    {0x54585432u, 0x7F4A7C15u, 0x0A11CE02u, 0x00010002u},
    {0x54585433u, 0xF39CC060u, 0x0A11CE03u, 0x00010003u},
    {0x54585434u, 0x5851F42Du, 0x0A11CE04u, 0x00010004u},
};

} // namespace texttable

class CUITextTable {
public:
    CUITextTable();

    void Clear();
    // Clears the table and hands back its image.
    std::vector<uint8_t> Reset();
    // Takes the image. Returns false (and stays empty) when a count, offset or string number
    // does not fit the image or a string is not terminated inside the string data.
    bool Attach(std::vector<uint8_t> image);
    bool IsAttached() const { return m_bAttached; }

    // The text of index entry `index`, or "?".
    const wchar_t* GetText(int index) const;
    // The address of the entry's text pointer (or of the fallback's pointer).
    const wchar_t* const* GetTextSlot(int index) const;
    // The string n places after the entry's own string (lists stored as consecutive strings after
    // their first entry), or "?" when that lies past the table's strings.
    const wchar_t* GetTextInList(int index, int n) const;
    // The entry's 16-bit parameter, or 0.
    uint16_t GetParam(int index) const;
    // String k of the list that entry `index` starts (its parameter is the list's count): the
    // empty text unless 0 <= k < count and the string exists, so a short or missing list never
    // reads into the next one.
    const wchar_t* GetListText(int index, int k) const;
    // True when the table has no stamp or its stamp equals the four words.
    bool CheckStamp(uint32_t a, uint32_t b, uint32_t c, uint32_t d) const;

    uint32_t GetEntryCount() const { return m_nEntries; }

private:
    std::vector<uint8_t> m_Image;
    std::vector<const wchar_t*> m_Strings; // one address per string number
    uint32_t m_nEntries;
    uint32_t m_nEntryOffset;
    uint32_t m_nStampOffset; // 0: no stamp
    bool m_bAttached;
};

// The shared fallback text "?" and the address of its pointer.
const wchar_t* GetFallbackText();
const wchar_t* const* GetFallbackTextSlot();

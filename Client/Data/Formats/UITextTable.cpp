/*
 * Checks a text table image, unscrambles it in place and answers lookups by entry index. Attach
 * does all the validation and fills m_Strings with addresses into m_Image, so the lookups only
 * have to check the index and any list position. Each lookup reads the 4-byte entry from the
 * image, takes the string number from its first half and goes through m_Strings. Until Attach
 * succeeds, and after Clear or Reset, lookups give the fallback text, an empty text or 0.
 */
#include "Client/Data/Formats/UITextTable.h"

#include "Client/Data/Formats/UITableScrambler.h"

#include <cstring>
#include <utility>

namespace {

const wchar_t g_szFallbackText[] = L"?";
// A pointer with static storage, so that its own address can be handed out as a slot.
const wchar_t* const g_pFallbackText = g_szFallbackText;

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void WriteU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// a + b * c with overflow detection in 64 bits.
bool AddScaled(uint64_t& acc, uint64_t count, uint64_t scale, uint64_t limit)
{
    acc += count * scale; // count < 2^32 and scale <= 4: no 64-bit overflow
    return acc <= limit;
}

} // namespace

const wchar_t* GetFallbackText() { return g_pFallbackText; }
const wchar_t* const* GetFallbackTextSlot() { return &g_pFallbackText; }

CUITextTable::CUITextTable() : m_nEntries(0), m_nEntryOffset(0), m_nStampOffset(0), m_bAttached(false) {}

void CUITextTable::Clear()
{
    m_Image.clear();
    m_Image.shrink_to_fit();
    m_Strings.clear();
    m_nEntries = 0;
    m_nEntryOffset = 0;
    m_nStampOffset = 0;
    m_bAttached = false;
}

// The image is moved out before Clear would free it. It comes back unscrambled and with its
// scrambled flag cleared, so it can be attached again.
std::vector<uint8_t> CUITextTable::Reset()
{
    std::vector<uint8_t> old = std::move(m_Image);
    Clear();
    return old;
}

bool CUITextTable::Attach(std::vector<uint8_t> image)
{
    // The previous table is dropped first, so a failed Attach leaves the object empty.
    Clear();
    const uint64_t size = image.size();
    if (size < texttable::kHeaderSize)
        return false;
    uint8_t* base = image.data();
    const uint32_t n = ReadU32(base + 4);
    const uint32_t m = ReadU32(base + 8);
    const uint32_t s = ReadU32(base + 12);
    uint32_t flags = ReadU32(base + 16);
    const uint32_t version = ReadU32(base + 24);

    // The parts follow one another: header, optional stamp, entries, string offsets, string data.
    // With a stamp, 2 entries and 3 strings, the entries start at 48, the offsets at 56 and the
    // data at 68.
    uint64_t pos = texttable::kHeaderSize;
    uint32_t stampOffset = 0;
    if (version >= texttable::kStampVersion) {
        stampOffset = texttable::kHeaderSize;
        pos += texttable::kStampSize;
    }
    const uint64_t entryOffset = pos;
    if (!AddScaled(pos, n, 4, size))
        return false;
    const uint64_t offsetsOffset = pos;
    if (!AddScaled(pos, m, 4, size))
        return false;
    const uint64_t dataOffset = pos;
    if (!AddScaled(pos, s, 1, size))
        return false;

    // The entries, offsets and data are three separate runs, each starting with a fresh key, so
    // they cannot be undone in one call. The sizes were checked above, and clearing the flag keeps
    // the image from being unscrambled twice.
    if (flags & texttable::kFlagScrambled) {
        UnscrambleUITable(base + entryOffset, 4u * static_cast<size_t>(n));
        UnscrambleUITable(base + offsetsOffset, 4u * static_cast<size_t>(m));
        UnscrambleUITable(base + dataOffset, s);
        flags &= ~texttable::kFlagScrambled;
        WriteU32(base + 16, flags);
    }

    // Every string must start on a unit boundary inside the data and end with a 0 unit there.
    std::vector<const wchar_t*> strings;
    strings.reserve(m);
    const uint8_t* data = base + dataOffset;
    for (uint32_t i = 0; i < m; ++i) {
        const uint32_t off = ReadU32(base + offsetsOffset + 4ull * i);
        // With 10 bytes of data, 8 is the last offset accepted, as a string needs room for at
        // least its 0 unit.
        if (off % 2 != 0 || static_cast<uint64_t>(off) + 2 > s)
            return false;
        bool terminated = false;
        for (uint64_t p = off; p + 2 <= s; p += 2) {
            if (data[p] == 0 && data[p + 1] == 0) {
                terminated = true;
                break;
            }
        }
        if (!terminated)
            return false;
        strings.push_back(reinterpret_cast<const wchar_t*>(data + off));
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t number;
        std::memcpy(&number, base + entryOffset + 4ull * i, 2);
        // This lets the lookups use an entry's number as an index into m_Strings without a check.
        // The parameter is not checked here, so GetListText tests the list's end itself.
        if (number >= m)
            return false;
    }
    // The addresses live beside the image; the flag keeps its meaning for anyone reading it.
    WriteU32(base + 16, flags | texttable::kFlagResolved);

    // Moving the vector hands over its buffer, so the addresses collected in strings stay valid; a
    // copy would leave them pointing into the old buffer.
    m_Image = std::move(image);
    m_Strings = std::move(strings);
    m_nEntries = n;
    m_nEntryOffset = static_cast<uint32_t>(entryOffset);
    m_nStampOffset = stampOffset;
    m_bAttached = true;
    return true;
}

// The slot lies inside m_Strings, so it holds only until the next Attach, Clear or Reset.
const wchar_t* const* CUITextTable::GetTextSlot(int index) const
{
    if (!m_bAttached || index < 0 || static_cast<uint32_t>(index) >= m_nEntries)
        return GetFallbackTextSlot();
    uint16_t number;
    std::memcpy(&number, m_Image.data() + m_nEntryOffset + 4ull * static_cast<uint32_t>(index), 2);
    return &m_Strings[number];
}

const wchar_t* CUITextTable::GetText(int index) const { return *GetTextSlot(index); }

const wchar_t* CUITextTable::GetTextInList(int index, int n) const
{
    if (!m_bAttached || index < 0 || n < 0 || static_cast<uint32_t>(index) >= m_nEntries)
        return GetFallbackText();
    uint16_t number;
    std::memcpy(&number, m_Image.data() + m_nEntryOffset + 4ull * static_cast<uint32_t>(index), 2);
    // The entry's parameter is not consulted, so a large n can run on into the strings of a later
    // list.
    const uint64_t at = uint64_t(number) + uint64_t(n);
    return at < m_Strings.size() ? m_Strings[static_cast<size_t>(at)] : GetFallbackText();
}

uint16_t CUITextTable::GetParam(int index) const
{
    if (!m_bAttached || index < 0 || static_cast<uint32_t>(index) >= m_nEntries)
        return 0;
    uint16_t param;
    std::memcpy(&param, m_Image.data() + m_nEntryOffset + 4ull * static_cast<uint32_t>(index) + 2, 2);
    return param;
}

// An entry with number 10 and parameter 3 gives strings 10 to 12 for k 0 to 2, and the empty text
// for k = 3.
const wchar_t* CUITextTable::GetListText(int index, int k) const
{
    if (!m_bAttached || index < 0 || static_cast<uint32_t>(index) >= m_nEntries || k < 0 || k >= GetParam(index))
        return L"";
    uint16_t number;
    std::memcpy(&number, m_Image.data() + m_nEntryOffset + 4ull * static_cast<uint32_t>(index), 2);
    const size_t n = static_cast<size_t>(number) + static_cast<size_t>(k);
    if (n >= m_Strings.size() || m_Strings[n] == nullptr)
        return L"";
    return m_Strings[n];
}

bool CUITextTable::CheckStamp(uint32_t a, uint32_t b, uint32_t c, uint32_t d) const
{
    // A table that is not attached passes too, so true does not show that one is loaded.
    if (!m_bAttached || m_nStampOffset == 0)
        return true;
    const uint8_t* p = m_Image.data() + m_nStampOffset;
    return ReadU32(p) == a && ReadU32(p + 4) == b && ReadU32(p + 8) == c && ReadU32(p + 12) == d;
}

/*
 * Reads cells and finds rows in a table image that stays in the caller's memory. Relocate must
 * succeed first: it checks the header and row entries and keeps only a pointer, so the image has
 * to outlive the table and the row references made from it. FindRow turns a key into such a
 * reference, whose getters go through GetCell for the bounds check and then copy the value out.
 * Texts take a further step, unscrambling, before they are returned.
 */
#include "Client/Data/Formats/DataTable.h"

#include "Client/Data/Formats/TableTextScrambler.h"

#include <cstring>
#include <cwctype>

namespace {

// Longest text handed out, in UTF-16 units; longer cells are cut.
constexpr size_t kMaxTextUnits = 8191;

bool IsNullText(const std::wstring& text)
{
    // Upper case, because each character of the text is raised to upper case before it is
    // compared.
    static const wchar_t kNull[] = L"NULL";
    if (text.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (std::towupper(static_cast<wint_t>(text[i])) != static_cast<wint_t>(kNull[i]))
            return false;
    }
    return true;
}

} // namespace

// The pointer is dropped before any check, so after a failure the lookups find no image and return
// their empty results, even if an earlier image was described.
bool CDataTable::Relocate(const uint8_t* image, size_t size)
{
    m_pImage = nullptr;
    m_nSize = 0;
    if (!image || size < sizeof(S_DATA_TABLE_HEADER))
        return false;
    S_DATA_TABLE_HEADER h;
    std::memcpy(&h, image, sizeof(h));
    // Summed in 64 bits: a large row count times 16 would wrap in 32 bits and could pass the size
    // test.
    const uint64_t rowsEnd = static_cast<uint64_t>(h.m_nRowArray) + static_cast<uint64_t>(h.m_nRows) * sizeof(S_DATA_TABLE_ROW);
    if (rowsEnd > size)
        return false;
    const uint64_t keyBytes = static_cast<uint64_t>(h.m_nKeyColumns) * 4;
    for (uint32_t r = 0; r < h.m_nRows; ++r) {
        S_DATA_TABLE_ROW row;
        std::memcpy(&row, image + h.m_nRowArray + static_cast<uint64_t>(r) * sizeof(row), sizeof(row));
        if (row.m_nKeys + keyBytes > size || row.m_nColumnOffsets >= size || row.m_nCellBase >= size)
            return false;
    }
    m_pImage = image;
    m_nSize = size;
    m_nKeyColumns = h.m_nKeyColumns;
    m_nRows = h.m_nRows;
    m_nRowArray = h.m_nRowArray;
    return true;
}

int32_t CDataTable::GetKey(uint32_t row, uint32_t column) const
{
    if (!m_pImage || row >= m_nRows || column >= m_nKeyColumns)
        return 0;
    S_DATA_TABLE_ROW entry;
    std::memcpy(&entry, m_pImage + m_nRowArray + static_cast<uint64_t>(row) * sizeof(entry), sizeof(entry));
    int32_t k;
    std::memcpy(&k, m_pImage + entry.m_nKeys + 4ull * column, 4);
    return k;
}

// Compares column by column, the first difference deciding, so column 0 weighs most. It checks
// neither the image nor the row: the caller must have a relocated table, a row below the row count
// and a key of K integers.
int CDataTable::CompareKey(uint32_t row, const int32_t* key) const
{
    S_DATA_TABLE_ROW entry;
    std::memcpy(&entry, m_pImage + m_nRowArray + static_cast<uint64_t>(row) * sizeof(entry), sizeof(entry));
    const uint8_t* keys = m_pImage + entry.m_nKeys;
    for (uint32_t i = 0; i < m_nKeyColumns; ++i) {
        int32_t k;
        std::memcpy(&k, keys + 4ull * i, 4);
        if (k > key[i])
            return -1;
        if (k < key[i])
            return 1;
    }
    return 0;
}

// Binary search that relies on rows being sorted ascending by key tuple. The first and last rows
// are tested up front because the loop only probes rows strictly between lo and hi. With duplicate
// keys, whichever equal row is probed first is returned.
CTableRowRef CDataTable::FindRow(const int32_t* key) const
{
    CTableRowRef none;
    if (!m_pImage || m_nRows == 0 || !key)
        return none;
    uint32_t lo = 0;
    uint32_t hi = m_nRows - 1;
    if (CompareKey(0, key) == 0)
        return CTableRowRef{this, 0};
    if (CompareKey(hi, key) == 0)
        return CTableRowRef{this, static_cast<int32_t>(hi)};
    uint32_t mid = hi / 2;
    if (mid == lo)
        return none;
    for (;;) {
        if (mid == hi)
            return none;
        const int c = CompareKey(mid, key);
        if (c == 0)
            return CTableRowRef{this, static_cast<int32_t>(mid)};
        if (c < 0)
            hi = mid;
        else
            lo = mid;
        // With keys 10, 20, 30, 40, 50 and key 45, mid goes 2, then 3; then lo is 3, hi is 4 and
        // mid stays 3, so no row lies between and the search ends.
        mid = lo + (hi - lo) / 2;
        if (mid == lo)
            return none;
    }
}

const uint8_t* CDataTable::GetCell(uint32_t row, int col, size_t bytes, size_t* room) const
{
    if (!m_pImage || row >= m_nRows || col < 0)
        return nullptr;
    S_DATA_TABLE_ROW entry;
    std::memcpy(&entry, m_pImage + m_nRowArray + static_cast<uint64_t>(row) * sizeof(entry), sizeof(entry));
    // The image stores no column count that is checked here, so a column is accepted as long as
    // its 2-byte offset lies inside the image.
    const uint64_t colPos = static_cast<uint64_t>(entry.m_nColumnOffsets) + 2ull * static_cast<uint32_t>(col);
    if (colPos + 2 > m_nSize)
        return nullptr;
    int16_t colOffset;
    std::memcpy(&colOffset, m_pImage + colPos, 2);
    // The column offset is signed and a cell may lie before the base: base 1000 with offset -8
    // gives 992. The sum is kept in 64-bit signed form so that a negative result is seen.
    const int64_t cell = static_cast<int64_t>(entry.m_nCellBase) + colOffset;
    if (cell < 0 || static_cast<uint64_t>(cell) + bytes > m_nSize || static_cast<uint64_t>(cell) >= m_nSize)
        return nullptr;
    if (room)
        *room = m_nSize - static_cast<size_t>(cell);
    return m_pImage + cell;
}

namespace {

const uint8_t* CellOf(const CTableRowRef& ref, int col, size_t bytes)
{
    // Also rules out negative rows, which the cast below would turn into huge row numbers.
    if (!ref.IsValid())
        return nullptr;
    return ref.m_pTable->GetCell(static_cast<uint32_t>(ref.m_nRow), col, bytes);
}

} // namespace

int32_t CTableRowRef::GetInt(int col) const
{
    const uint8_t* p = CellOf(*this, col, 4);
    if (!p)
        return 0;
    // Copied rather than dereferenced, because a cell need not be aligned.
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint8_t CTableRowRef::GetByte(int col) const
{
    const uint8_t* p = CellOf(*this, col, 1);
    return p ? *p : 0;
}

float CTableRowRef::GetFloat(int col) const
{
    const uint8_t* p = CellOf(*this, col, 4);
    if (!p)
        return 0.0f;
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

float CTableRowRef::GetIntAsFloat(int col) const { return static_cast<float>(GetInt(col)); }

bool CTableRowRef::GetFlag(int col) const { return GetInt(col) != 0; }

std::wstring CTableRowRef::GetText(int col) const
{
    if (!IsValid())
        return std::wstring();
    size_t room = 0;
    const uint8_t* p = m_pTable->GetCell(static_cast<uint32_t>(m_nRow), col, 0, &room);
    if (!p)
        return std::wstring();
    // Count the units up to the terminator, never past the image's end nor the longest text.
    size_t length = 0;
    // Whole units only: 7 bytes of room allow 3 units, so p[2 * length + 1] stays inside the
    // image.
    const size_t maxUnits = room / 2 < kMaxTextUnits ? room / 2 : kMaxTextUnits;
    while (length < maxUnits && (p[2 * length] | p[2 * length + 1]) != 0)
        ++length;
    std::wstring text(length, L'\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<wchar_t>(p[2 * i] | (p[2 * i + 1] << 8));
    // The terminator was searched for in the stored, still scrambled units; only the units before
    // it are unscrambled, in place. The "NULL" test has to follow, as it compares plain text.
    if (length > 0)
        UnscrambleTableText(&text[0], 0, nullptr, static_cast<int>(length));
    if (IsNullText(text))
        return std::wstring();
    return text;
}

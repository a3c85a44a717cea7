/*
 * Reads typed cells out of a binary table image that the caller keeps in memory. Relocate checks
 * the image and remembers its address, FindRow turns a key into a row reference by binary search,
 * and the reference's getters fetch their cells through GetCell, which checks each access against
 * the image size. The image is not copied, so it must stay alive and unchanged while the table or
 * a row reference is in use. Text is unscrambled into static buffers shared by all tables.
 */
#include "Client/Data/DataTable.h"

#include "Client/Data/TableTextScrambler.h"

#include <cstring>
#include <cwctype>

namespace {

constexpr int kTextBufferCount = 8;
constexpr size_t kTextBufferUnits = 8192;

// Handed out in turn, so a text from GetText is overwritten by the eighth later call that fills a
// buffer.
wchar_t g_aTextBuffers[kTextBufferCount][kTextBufferUnits];
int g_nTextBufferIndex = 0;
const wchar_t g_szEmptyText[] = L"";

// Matches in any letter case but only as the whole text: "null" matches, "nul" stops at its
// terminator and "nullx" fails on the fifth unit.
bool IsNullText(const wchar_t* text)
{
    static const wchar_t kNull[] = L"NULL";
    for (int i = 0; i < 4; ++i) {
        if (text[i] == 0 || std::towupper(static_cast<wint_t>(text[i])) != static_cast<wint_t>(kNull[i]))
            return false;
    }
    return text[4] == 0;
}

} // namespace

bool CDataTable::Relocate(const uint8_t* image, size_t size)
{
    // Cleared first, so that a failed check leaves the table unloaded instead of pointing at an
    // earlier image.
    m_pImage = nullptr;
    m_nSize = 0;
    if (!image || size < sizeof(S_DATA_TABLE_HEADER))
        return false;
    S_DATA_TABLE_HEADER h;
    std::memcpy(&h, image, sizeof(h));
    // Summed in 64 bits, so a huge row count cannot wrap round and pass the check.
    const uint64_t rowsEnd = static_cast<uint64_t>(h.m_nRowArray) + static_cast<uint64_t>(h.m_nRows) * sizeof(S_DATA_TABLE_ROW);
    if (rowsEnd > size)
        return false;
    const uint64_t keyBytes = static_cast<uint64_t>(h.m_nKeyColumns) * 4;
    // Keys are checked in full here because CompareKey reads them unchecked; for columns and cells
    // only the start is checked, and GetCell does the rest.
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

// The sign is that of the sought key against the row: -1 means the row's key is greater and the
// search must go lower. The first differing column decides.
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

CTableRowRef CDataTable::FindRow(const int32_t* key) const
{
    CTableRowRef none;
    if (!m_pImage || m_nRows == 0 || !key)
        return none;
    uint32_t lo = 0;
    uint32_t hi = m_nRows - 1;
    // Both end rows are tested first, because the loop below never probes them.
    if (CompareKey(0, key) == 0)
        return CTableRowRef{this, 0};
    if (CompareKey(hi, key) == 0)
        return CTableRowRef{this, static_cast<int32_t>(hi)};
    uint32_t mid = hi / 2;
    if (mid == lo)
        return none;
    // Rows must ascend by signed key; lo and hi are already ruled out. With five rows and a key
    // between rows 3 and 4, mid 2 and then mid 3 become lo, mid stays 3 and the search ends.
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
    const uint64_t colPos = static_cast<uint64_t>(entry.m_nColumnOffsets) + 2ull * static_cast<uint32_t>(col);
    if (colPos + 2 > m_nSize)
        return nullptr;
    int16_t colOffset;
    std::memcpy(&colOffset, m_pImage + colPos, 2);
    // The offset is signed, so a cell may lie before the row's cell base.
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

const wchar_t* CTableRowRef::GetText(int col) const
{
    if (!IsValid())
        return g_szEmptyText;
    size_t room = 0;
    // The length is not known yet, so no bytes are demanded and room gives the limit for the
    // count.
    const uint8_t* p = m_pTable->GetCell(static_cast<uint32_t>(m_nRow), col, 0, &room);
    if (!p)
        return g_szEmptyText;
    // Count the units up to the terminator, never past the image's end nor the buffer's size.
    size_t length = 0;
    const size_t maxUnits = room / 2 < kTextBufferUnits - 1 ? room / 2 : kTextBufferUnits - 1;
    while (length < maxUnits && (p[2 * length] | p[2 * length + 1]) != 0)
        ++length;
    wchar_t* buffer = g_aTextBuffers[g_nTextBufferIndex];
    if (++g_nTextBufferIndex == kTextBufferCount)
        g_nTextBufferIndex = 0;
    std::memcpy(buffer, p, length * 2);
    buffer[length] = 0;
    if (length > 0)
        UnscrambleTableText(buffer, 0, nullptr, static_cast<int>(length));
    if (IsNullText(buffer))
        return g_szEmptyText;
    return buffer;
}

#pragma once
// Read-only data tables: relocatable images searched by signed 32-bit key columns and read cell
// by cell. Stored offsets are byte offsets from the image's first byte. A 64-bit program cannot
// turn them into addresses in place, so a CDataTable describes one image (address and size)
// and resolves offsets when they are read; Relocate checks every fixed offset of the image
// once, and each cell read checks its own bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct S_DATA_TABLE_HEADER {
    uint32_t m_anUnused[4];     // +0x00 not read
    uint32_t m_nKeyColumns;    // +0x10 K
    uint32_t m_nRows;          // +0x14 N
    uint32_t m_nUnused18;      // +0x18 not read
    uint32_t m_nBlock1C;       // +0x1C offset of a further block (not read)
    uint32_t m_nBlock20;       // +0x20 offset of a further block or 0 (not read)
    uint32_t m_nRowArray;      // +0x24 offset of N row entries
};
struct S_DATA_TABLE_ROW {
    uint32_t m_nUnused;        // +0 not read
    uint32_t m_nKeys;          // +4 offset of K signed 32-bit key values
    uint32_t m_nColumnOffsets; // +8 offset of the signed 16-bit column offsets
    uint32_t m_nCellBase;      // +12 offset of the row's cell base
};
#pragma pack(pop)
static_assert(sizeof(S_DATA_TABLE_HEADER) == 0x28, "data table header is 40 bytes");
static_assert(sizeof(S_DATA_TABLE_ROW) == 16, "data table row entry is 16 bytes");

class CDataTable;

// A row of a table: {table, row}; {null, 0} is no row.
struct CTableRowRef {
    const CDataTable* m_pTable = nullptr;
    int32_t m_nRow = 0;

    bool IsValid() const { return m_pTable != nullptr && m_nRow >= 0; }
    bool operator!=(const CTableRowRef& o) const { return m_pTable != o.m_pTable || m_nRow != o.m_nRow; }
    bool operator==(const CTableRowRef& o) const { return !(*this != o); }

    // Typed cell getters; 0 for an invalid reference or a cell outside the image.
    int32_t GetInt(int col) const;
    uint8_t GetByte(int col) const;
    float GetFloat(int col) const;       // stored as a float
    float GetIntAsFloat(int col) const;  // stored as an integer
    bool GetFlag(int col) const;

    // The named members of the getter family that other parts read.
    uint8_t GetByteCol6() const { return GetByte(6); }
    uint8_t GetByteCol7() const { return GetByte(7); }
    uint8_t GetByteCol8() const { return GetByte(8); }
    int32_t GetIntCol3() const { return GetInt(3); }
    bool IsFlagCol5() const { return GetFlag(5); }
    bool IsCol3In1To6() const { return Col3In(1, 6); }
    bool IsCol3In51To57() const { return Col3In(51, 57); }
    bool IsCol3In101To105() const { return Col3In(101, 105); }

    // Cell `col` as plain UTF-16 in a string the caller owns (texts longer than 8191 units are
    // cut to 8191); empty for "NULL" in any case, an invalid reference or a cell outside the image.
    std::wstring GetText(int col) const;

private:
    bool Col3In(uint32_t lo, uint32_t hi) const
    {
        const uint32_t v = static_cast<uint32_t>(GetInt(3));
        return IsValid() && v >= lo && v <= hi;
    }
};

class CDataTable {
public:
    // Checks the image at `image` of `size` bytes: the header, the row array and every row's
    // key array inside the image, every column-offset array and cell base starting inside it.
    // Returns false (and describes nothing) when one does not fit.
    bool Relocate(const uint8_t* image, size_t size);
    bool IsRelocated() const { return m_pImage != nullptr; }

    uint32_t GetKeyColumnCount() const { return m_nKeyColumns; }
    uint32_t GetRowCount() const { return m_nRows; }
    const uint8_t* GetImage() const { return m_pImage; }
    size_t GetImageSize() const { return m_nSize; }

    // -1 when the row's key tuple is greater than the key, +1 when smaller, 0 when equal.
    int CompareKey(uint32_t row, const int32_t* key) const;
    // Key value `column` of `row`; 0 outside the table.
    int32_t GetKey(uint32_t row, uint32_t column) const;
    // The row with exactly this key tuple (K integers), or {null, 0}.
    CTableRowRef FindRow(const int32_t* key) const;

    // Address of cell `col` of `row` when `bytes` bytes of it lie inside the image; else null.
    // With bytes 0 the cell may run up to the image's end (texts, embedded images), and the
    // room left is stored in *room.
    const uint8_t* GetCell(uint32_t row, int col, size_t bytes, size_t* room = nullptr) const;

private:
    const uint8_t* m_pImage = nullptr;
    size_t m_nSize = 0;
    uint32_t m_nKeyColumns = 0;
    uint32_t m_nRows = 0;
    uint32_t m_nRowArray = 0;
};

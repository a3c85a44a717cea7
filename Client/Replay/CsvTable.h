#pragma once
// A delimited text table held in memory: a header line of column names, then data lines whose
// cells are looked up by (row index, column name). Rows are keyed by the integer value of a
// named key column. Reading takes time in proportion to the input: each line keeps only the
// cells it has, and a missing cell is answered from the column list when it is read.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CCsvTable {
public:
    enum { ENCODING_SJIS = 0, ENCODING_UTF8 = 1, ENCODING_WIDE = 2 };
    enum { LINE_LF = 1, LINE_CRLF = 2, LINE_ANY = 4 };
    static constexpr size_t kMaxLine = 65535;
    static constexpr size_t kMaxToken = 65535;
    static constexpr size_t kMaxTokensPerLine = 65538;
    // Larger input is refused whole: far above any scene script, small enough that the
    // cells of a crafted input stay a few tens of megabytes.
    static constexpr size_t kMaxInput = 1024 * 1024;

    CCsvTable(int encoding, int lineEnd, char delimiter, const char* keyColumn);

    // Clears the table and reads the text; true when at least the header line was found.
    // Input longer than kMaxInput is not read: false, and the table stays empty.
    bool Parse(const uint8_t* bytes, size_t length);

    // The cell text; empty for an unknown row index, row or column.
    const std::string& GetText(int rowIndex, const char* column) const;
    // -1 for an empty cell, else the leading decimal value of the text (0 when none).
    int32_t GetInt(int rowIndex, const char* column) const;

    // Number of distinct keys.
    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
    const std::vector<std::string>& GetColumns() const { return m_Columns; }

private:
    // The cells a line has, in column order; columns past its end read as their own names.
    using Row = std::vector<std::string>;

    bool NextLine(const uint8_t* bytes, size_t length, size_t& pos, std::string& line) const;
    // Reads one token from line at pos; false when the line is used up.
    bool NextToken(const std::string& line, size_t& pos, std::string& token) const;
    size_t CharLength(const std::string& line, size_t pos) const;
    static void Unquote(std::string& token);
    void ReadHeader(const std::string& line);
    void ReadRow(const std::string& line);
    // The row's cell under column: empty for an unknown column.
    const std::string& CellOf(const Row& row, const char* column) const;

    std::map<int32_t, Row> m_Rows;
    std::vector<int32_t> m_RowIndex;                       // row index -> key
    std::vector<std::string> m_Columns;
    std::unordered_map<std::string, size_t> m_ColumnIndex; // name -> its first column
    int m_nEncoding;
    int m_nLineEnd;
    char m_nDelimiter;
    std::string m_KeyColumn;
};

#pragma once
// A delimited text table held in memory: a header line of column names, then data lines whose
// cells are looked up by (row index, column name). Rows are keyed by the integer value of a
// named key column.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CCsvTable {
public:
    enum { ENCODING_SJIS = 0, ENCODING_UTF8 = 1, ENCODING_WIDE = 2 };
    enum { LINE_LF = 1, LINE_CRLF = 2, LINE_ANY = 4 };
    static constexpr size_t kMaxLine = 65535;
    static constexpr size_t kMaxToken = 65535;
    static constexpr size_t kMaxTokensPerLine = 65538;

    CCsvTable(int encoding, int lineEnd, char delimiter, const char* keyColumn);

    // Clears the table and reads the text; true when at least the header line was found.
    bool Parse(const uint8_t* bytes, size_t length);

    // The cell text; empty for an unknown row index, row or column.
    const std::string& GetText(int rowIndex, const char* column) const;
    // -1 for an empty cell, else the leading decimal value of the text (0 when none).
    int32_t GetInt(int rowIndex, const char* column) const;

    // Number of distinct keys.
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<std::string>& GetColumns() const { return m_columns; }

private:
    using Row = std::map<std::string, std::string>;

    bool NextLine(const uint8_t* bytes, size_t length, size_t& pos, std::string& line) const;
    // Reads one token from line at pos; false when the line is used up.
    bool NextToken(const std::string& line, size_t& pos, std::string& token) const;
    size_t CharLength(const std::string& line, size_t pos) const;
    static void Unquote(std::string& token);
    void ReadHeader(const std::string& line);
    void ReadRow(const std::string& line, int rowIndex);

    std::map<int32_t, Row> m_rows;
    std::map<int32_t, int32_t> m_rowIndex;
    std::vector<std::string> m_columns;
    int m_encoding;
    int m_lineEnd;
    char m_delimiter;
    std::string m_keyColumn;
};

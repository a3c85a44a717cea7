#include "Client/Replay/CsvTable.h"

#include <cstdlib>

namespace {
const std::string kEmpty;
}

CCsvTable::CCsvTable(int encoding, int lineEnd, char delimiter, const char* keyColumn)
    : m_nEncoding(encoding), m_nLineEnd(lineEnd), m_nDelimiter(delimiter)
{
    // The key column name is kept to at most 64 bytes.
    if (keyColumn) {
        m_KeyColumn = keyColumn;
        if (m_KeyColumn.size() > 64)
            m_KeyColumn.resize(64);
    }
}

bool CCsvTable::NextLine(const uint8_t* bytes, size_t length, size_t& pos, std::string& line) const
{
    line.clear();
    while (pos < length) {
        const bool lfHere = bytes[pos] == '\n';
        const bool crlfHere = bytes[pos] == '\r' && pos + 1 < length && bytes[pos + 1] == '\n';
        if ((m_nLineEnd == LINE_LF || m_nLineEnd == LINE_ANY) && lfHere) {
            pos += 1;
            return true;
        }
        if ((m_nLineEnd == LINE_CRLF || m_nLineEnd == LINE_ANY) && crlfHere) {
            pos += 2;
            return true;
        }
        // Over-long lines are cut: the rest up to the line end is skipped.
        if (line.size() < kMaxLine)
            line.push_back(static_cast<char>(bytes[pos]));
        ++pos;
    }
    // An unterminated last line does not count.
    return false;
}

size_t CCsvTable::CharLength(const std::string& line, size_t pos) const
{
    const uint8_t b = static_cast<uint8_t>(line[pos]);
    size_t n = 1;
    switch (m_nEncoding) {
    case ENCODING_SJIS:
        n = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) ? 2 : 1;
        break;
    case ENCODING_UTF8:
        if (b < 0x80)
            n = 1;
        else if (b < 0xC0)
            return 0; // a continuation byte cannot start a character
        else if (b < 0xE0)
            n = 2;
        else
            n = 3;
        break;
    case ENCODING_WIDE:
        n = 2;
        break;
    default:
        n = 1;
        break;
    }
    return pos + n <= line.size() ? n : 0;
}

bool CCsvTable::NextToken(const std::string& line, size_t& pos, std::string& token) const
{
    token.clear();
    if (pos >= line.size())
        return false;
    bool inQuotes = false;
    while (pos < line.size()) {
        const size_t n = CharLength(line, pos);
        if (n == 0) {
            // An unreadable character ends the token empty; skipping the byte keeps the reader
            // moving so it can never loop on it.
            token.clear();
            ++pos;
            return true;
        }
        if (n == 1) {
            const char c = line[pos];
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == m_nDelimiter && !inQuotes) {
                ++pos;
                return true;
            }
        }
        if (token.size() + n <= kMaxToken)
            token.append(line, pos, n);
        pos += n;
    }
    return true;
}

void CCsvTable::Unquote(std::string& token)
{
    if (token.size() <= 1 || token[0] != '"')
        return;
    // The last byte goes with the opening quote whatever it is: the tables are our own files,
    // whose quotes are always closed, and a quote left open loses the cell's last character.
    token.pop_back();
    token.erase(0, 1);
}

void CCsvTable::ReadHeader(const std::string& line)
{
    size_t pos = 0;
    std::string token;
    while (m_Columns.size() < kMaxTokensPerLine && NextToken(line, pos, token)) {
        Unquote(token);
        // A repeated column name reads the cell of its first column.
        m_ColumnIndex.emplace(token, m_Columns.size());
        m_Columns.push_back(token);
    }
}

void CCsvTable::ReadRow(const std::string& line)
{
    Row row;
    size_t pos = 0;
    std::string token;
    size_t i = 0;
    while (i < kMaxTokensPerLine && NextToken(line, pos, token)) {
        // Tokens beyond the last column are dropped.
        if (i < m_Columns.size()) {
            Unquote(token);
            row.push_back(token);
        }
        ++i;
    }
    const std::string& keyCell = CellOf(row, m_KeyColumn.c_str());
    const int32_t key = std::atoi(keyCell.c_str());
    m_RowIndex.push_back(key);
    // A repeated key keeps its first line's cells.
    m_Rows.emplace(key, std::move(row));
}

const std::string& CCsvTable::CellOf(const Row& row, const char* column) const
{
    auto it = m_ColumnIndex.find(column);
    if (it == m_ColumnIndex.end())
        return kEmpty;
    // A column the line does not reach reads as its own name.
    return it->second < row.size() ? row[it->second] : m_Columns[it->second];
}

bool CCsvTable::Parse(const uint8_t* bytes, size_t length)
{
    m_Columns.clear();
    m_ColumnIndex.clear();
    m_Rows.clear();
    m_RowIndex.clear();
    if (!bytes || length > kMaxInput)
        return false;
    size_t pos = 0;
    std::string line;
    if (!NextLine(bytes, length, pos, line))
        return false;
    ReadHeader(line);
    while (NextLine(bytes, length, pos, line))
        ReadRow(line);
    return true;
}

const std::string& CCsvTable::GetText(int rowIndex, const char* column) const
{
    if (rowIndex < 0 || rowIndex >= GetRowCount() || !column)
        return kEmpty;
    const size_t index = static_cast<size_t>(rowIndex);
    if (index >= m_RowIndex.size())
        return kEmpty;
    auto row = m_Rows.find(m_RowIndex[index]);
    if (row == m_Rows.end())
        return kEmpty;
    return CellOf(row->second, column);
}

int32_t CCsvTable::GetInt(int rowIndex, const char* column) const
{
    const std::string& text = GetText(rowIndex, column);
    return text.empty() ? -1 : std::atoi(text.c_str());
}

/*
 * Splits a byte buffer into lines and tokens and stores each data line as a map from column name
 * to cell text. Parse reads the first line as the header, which has to come first because ReadRow
 * names its cells by m_columns. A lookup goes from the row index to the key in m_rowIndex and from
 * there to the row in m_rows. Parse replaces all contents, so references from GetText must not be
 * kept across it.
 */
#include "Client/CsvTable.h"

#include <cstdlib>

namespace {
// GetText returns references, so its empty answer needs an object that outlives the call.
const std::string kEmpty;
}

CCsvTable::CCsvTable(int encoding, int lineEnd, char delimiter, const char* keyColumn)
    : m_encoding(encoding), m_lineEnd(lineEnd), m_delimiter(delimiter)
{
    // The key column name is kept to at most 64 bytes.
    if (keyColumn) {
        m_keyColumn = keyColumn;
        if (m_keyColumn.size() > 64)
            m_keyColumn.resize(64);
    }
}

bool CCsvTable::NextLine(const uint8_t* bytes, size_t length, size_t& pos, std::string& line) const
{
    line.clear();
    while (pos < length) {
        const bool lfHere = bytes[pos] == '\n';
        const bool crlfHere = bytes[pos] == '\r' && pos + 1 < length && bytes[pos + 1] == '\n';
        // The setting is compared by value, not as bits. With LINE_LF the '\r' of a CRLF file
        // stays in the line and ends up in its last cell; with LINE_CRLF a lone '\n' is ordinary
        // text.
        if ((m_lineEnd == LINE_LF || m_lineEnd == LINE_ANY) && lfHere) {
            pos += 1;
            return true;
        }
        if ((m_lineEnd == LINE_CRLF || m_lineEnd == LINE_ANY) && crlfHere) {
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

// Gives the byte length of the character at pos, or 0 if it is unreadable. NextToken needs it
// because the second byte of a Shift-JIS character can be 0x7C, the code of '|', and must not be
// taken for a delimiter.
size_t CCsvTable::CharLength(const std::string& line, size_t pos) const
{
    const uint8_t b = static_cast<uint8_t>(line[pos]);
    size_t n = 1;
    switch (m_encoding) {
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
    // A character cut off by the end of the line counts as unreadable too.
    return pos + n <= line.size() ? n : 0;
}

// Quotes only switch the delimiter off and stay in the token for Unquote: "a,b",c gives "a,b" with
// its quotes, then c. A delimiter at the very end of the line adds no empty token after it.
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
            } else if (c == m_delimiter && !inQuotes) {
                ++pos;
                return true;
            }
        }
        // Text past the limit is dropped, but scanning goes on so that the next token still starts
        // after the delimiter.
        if (token.size() + n <= kMaxToken)
            token.append(line, pos, n);
        pos += n;
    }
    return true;
}

// A token of one quote alone is left as it is, and quotes inside the text are kept.
void CCsvTable::Unquote(std::string& token)
{
    if (token.size() > 1 && token[0] == '"')
        token = token.substr(1, token.size() - 2);
}

void CCsvTable::ReadHeader(const std::string& line)
{
    size_t pos = 0;
    std::string token;
    size_t count = 0;
    while (count < kMaxTokensPerLine && NextToken(line, pos, token)) {
        Unquote(token);
        m_columns.push_back(token);
        ++count;
    }
}

void CCsvTable::ReadRow(const std::string& line, int rowIndex)
{
    Row row;
    size_t pos = 0;
    std::string token;
    size_t i = 0;
    while (i < kMaxTokensPerLine && NextToken(line, pos, token)) {
        Unquote(token);
        // Tokens beyond the last column are dropped.
        if (i < m_columns.size())
            row.emplace(m_columns[i], token); // a repeated column name keeps its first cell
        ++i;
    }
    for (const std::string& col : m_columns)
        row.emplace(col, col); // missing cells read as their column's name
    // A key cell that is missing or has no leading number gives key 0.
    auto keyCell = row.find(m_keyColumn);
    const int32_t key = keyCell != row.end() ? std::atoi(keyCell->second.c_str()) : 0;
    m_rowIndex[rowIndex] = key;
    // emplace keeps the first row of a repeated key. With keys 5 and 5, row indexes 0 and 1 both
    // read the first row.
    m_rows.emplace(key, std::move(row));
}

bool CCsvTable::Parse(const uint8_t* bytes, size_t length)
{
    // Clearing comes before the checks, so a failed Parse leaves an empty table and not the old
    // one.
    m_columns.clear();
    m_rows.clear();
    m_rowIndex.clear();
    if (!bytes)
        return false;
    size_t pos = 0;
    std::string line;
    if (!NextLine(bytes, length, pos, line))
        return false;
    ReadHeader(line);
    int rowIndex = 0;
    while (NextLine(bytes, length, pos, line))
        ReadRow(line, rowIndex++);
    return true;
}

const std::string& CCsvTable::GetText(int rowIndex, const char* column) const
{
    if (rowIndex < 0 || rowIndex >= GetRowCount() || !column)
        return kEmpty;
    auto idx = m_rowIndex.find(rowIndex);
    if (idx == m_rowIndex.end())
        return kEmpty;
    auto row = m_rows.find(idx->second);
    if (row == m_rows.end())
        return kEmpty;
    auto cell = row->second.find(column);
    return cell == row->second.end() ? kEmpty : cell->second;
}

int32_t CCsvTable::GetInt(int rowIndex, const char* column) const
{
    const std::string& text = GetText(rowIndex, column);
    // A cell missing from its line holds the column's name, so it normally reads as 0 and not as
    // -1.
    return text.empty() ? -1 : std::atoi(text.c_str());
}

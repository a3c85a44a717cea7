#include "Client/Replay/CsvTable.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

CCsvTable Parsed(const std::string& text, int lineEnd = CCsvTable::LINE_ANY)
{
    CCsvTable t(CCsvTable::ENCODING_UTF8, lineEnd, ',', "Key");
    t.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return t;
}

} // namespace

TEST(CsvTable, ReadsCellsByRowAndColumn)
{
    CCsvTable t = Parsed("Key,Time,Command\n1,20,SET\n2,5\n");
    EXPECT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetText(0, "Command"), "SET");
    EXPECT_EQ(t.GetInt(0, "Time"), 20);
    // A short line's missing cells read as their column's name.
    EXPECT_EQ(t.GetText(1, "Command"), "Command");
    EXPECT_EQ(t.GetInt(1, "Time"), 5);
}

TEST(CsvTable, OutOfRangeRowsUnknownColumnsAndEmptyCells)
{
    CCsvTable t = Parsed("Key,Time,Command\n1,,SET\n");
    EXPECT_EQ(t.GetText(-1, "Command"), "");
    EXPECT_EQ(t.GetText(1, "Command"), "");
    EXPECT_EQ(t.GetText(0, "Nope"), "");
    EXPECT_EQ(t.GetInt(0, "Time"), -1);   // empty cell
    EXPECT_EQ(t.GetInt(0, "Command"), 0); // no leading digits
}

TEST(CsvTable, RepeatedKeysReadTheFirstRow)
{
    CCsvTable t = Parsed("Key,V\n3,first\n3,second\n4,other\n");
    EXPECT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetText(0, "V"), "first");
    EXPECT_EQ(t.GetText(1, "V"), "first");
    // The third line's index is 2, which is not below the row count of 2.
    EXPECT_EQ(t.GetText(2, "V"), "");
}

TEST(CsvTable, QuotesProtectDelimitersAndAreStripped)
{
    CCsvTable t = Parsed("Key,A,B\n1,\"a,b\",\"\n2,\"\"x\"\",y\n");
    EXPECT_EQ(t.GetText(0, "A"), "a,b");
    EXPECT_EQ(t.GetText(0, "B"), "\"");  // a lone quote stays
    EXPECT_EQ(t.GetText(1, "A"), "\"x\""); // outer quotes removed, inner kept
}

TEST(CsvTable, LineEndKinds)
{
    struct Case {
        const char* text;
        int kind;
        int rows;
        const char* cell; // column B of row 0
    } cases[] = {
        {"Key,B\r\n1,x\ry\r\n", CCsvTable::LINE_ANY, 1, "x\ry"},   // lone CR stays in the cell
        {"Key,B\n1,x\n2,y", CCsvTable::LINE_LF, 1, "x"},           // unterminated last line lost
        {"Key,B\r\n1,x\n2\r\n", CCsvTable::LINE_CRLF, 1, "x\n2"},  // LF alone is not a line end
        {"Key,B\n1,x\r\n", CCsvTable::LINE_LF, 1, "x\r"},          // CR kept with LF-only ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CCsvTable t = Parsed(c.text, c.kind);
        EXPECT_EQ(t.GetRowCount(), c.rows);
        EXPECT_EQ(t.GetText(0, "B"), c.cell);
    }
}

TEST(CsvTable, HeaderOnlyAndNoHeader)
{
    CCsvTable t(CCsvTable::ENCODING_UTF8, CCsvTable::LINE_ANY, ',', "Key");
    const std::string header = "Key,A,\n";
    EXPECT_TRUE(t.Parse(reinterpret_cast<const uint8_t*>(header.data()), header.size()));
    EXPECT_EQ(t.GetColumns().size(), 2u); // a trailing delimiter adds no column
    const std::string none = "Key,A";
    EXPECT_FALSE(t.Parse(reinterpret_cast<const uint8_t*>(none.data()), none.size()));
    EXPECT_EQ(t.GetRowCount(), 0);
}

TEST(CsvTable, BadUtf8AndHugeLinesDoNotHangOrOverflow)
{
    std::string text = "Key,A\n1,\x80\x81z\n";
    text += "2," + std::string(70000, 'q') + "\n";
    CCsvTable t = Parsed(text);
    EXPECT_EQ(t.GetRowCount(), 2);
    EXPECT_LE(t.GetText(1, "A").size(), CCsvTable::kMaxToken);
    EXPECT_EQ(t.GetText(0, "Key"), "1");
}

TEST(CsvTable, AQuoteLeftOpenLosesTheCellsLastCharacter)
{
    CCsvTable t = Parsed("Key,A,B\n1,\"abc\n2,\"x,y\",\"p\"\n");
    EXPECT_EQ(t.GetText(0, "A"), "ab");
    EXPECT_EQ(t.GetText(1, "A"), "x,y");
    EXPECT_EQ(t.GetText(1, "B"), "p");
}

TEST(CsvTable, ManyColumnsTimesManyLinesReadsEveryCell)
{
    // A header as wide as a line may be, over a megabyte of empty lines: every line's missing
    // cells must come from the column list rather than be stored per line (that would be
    // billions of cells).
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> names;
    std::string header = "Key";
    for (size_t i = 0;; ++i) {
        std::string name;
        for (size_t n = i; ; n = n / alphabet.size() - 1) {
            name += alphabet[n % alphabet.size()];
            if (n < alphabet.size())
                break;
        }
        if (header.size() + 1 + name.size() > CCsvTable::kMaxLine)
            break;
        header += "," + name;
        names.push_back(name);
    }
    std::string text = header + "\n7" + std::string(names.size(), ',') + "last\n";
    text.resize(CCsvTable::kMaxInput, '\n');
    CCsvTable t = Parsed(text);
    ASSERT_EQ(t.GetColumns().size(), names.size() + 1);
    // The empty lines all have the key atoi("Key") = 0; the first line has key 7.
    ASSERT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetText(0, "Key"), "7");
    EXPECT_EQ(t.GetText(0, names.front().c_str()), "");
    EXPECT_EQ(t.GetText(0, names.back().c_str()), "last");
    EXPECT_EQ(t.GetText(1, "Key"), "Key");
    EXPECT_EQ(t.GetText(1, names.back().c_str()), names.back());
}

TEST(CsvTable, RefusesInputAboveItsSizeLimit)
{
    std::string text = "Key,A\n1,x\n";
    text.resize(CCsvTable::kMaxInput, '\n');
    CCsvTable t = Parsed(text);
    EXPECT_EQ(t.GetText(0, "A"), "x");
    text += '\n';
    EXPECT_FALSE(t.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(t.GetRowCount(), 0);
    EXPECT_TRUE(t.GetColumns().empty());
}

}  // namespace CALYXO_TEST_FILE

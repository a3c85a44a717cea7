/*
 * Builds the sample text tables and the master data table and hands them to the folder writer.
 * Each text map goes through TextTable, which turns sparse keys into a dense entry array over one
 * list of strings, and the resulting bytes are added as a file. The data tables take another path:
 * rows are serialized one table at a time by Table, collected with a 32-bit number each, and
 * joined by WriteMasterTable into a single file. Skill ids such as 1001 recur as keys across
 * several of those tables, so changing an id means changing it in each of them.
 */
#include "tools/DataBuilder/SampleTextsAndTables.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/DataTableWriter.h"
#include "tools/DataWriters/TextTableWriter.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {

namespace {

// Table 1: the texts of the start screen, the presets' summary, the resolution labels and the
// score and finish windows.
const std::map<int, std::u16string> kTable1 = {
    // The line-breaking rules of the text view: characters a line may not end with, characters
    // that may hang past the right edge, then one set of word characters (count in 136's value).
    {134, u"([{\u300C\u300E\uFF08\uFF3B\uFF5B\u3008\u300A\u3010\u3014\u201C\u2018"},
    {135, u"\u3001\u3002\uFF0C\uFF0E,.\u300D\u300F\uFF09\uFF3D\uFF5D\u3009\u300B\u3011\u3015\u201D\u2019"
          u"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
          u"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30FC\u3005!?\uFF01\uFF1F:;\uFF1A\uFF1B)]}"},
    {136, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
    {151, u"Off"},
    {152, u"None"},
    {153, u"Bloom"},
    {154, u"HDR"},
    {156, u"Standard"},
    {157, u"Low"},
    {158, u"High"},
    {162, u"Yes"},
    {163, u"No"},
    {174, u"Resolution"},
    {177, u"Post effect"},
    {178, u"Scene detail"},
    {182, u"Character range"},
    {184, u"Graphics quality"},
    {185, u"Render level"},
    {186, u"World detail"},
    {187, u"Engine detail"},
    {188, u"Field detail"},
    {199, u"Effect count"},
    {272, u"OK"},
    {274, u"(none)"},
    {276, u"1"},
    {277, u"2"},
    {278, u"3"},
    {279, u"4"},
    {280, u"5"},
    {281, u"6"},
    {282, u"7"},
    {283, u"8"},
    {284, u"9"},
    {285, u"10"},
    {306, u"Low"},
    {307, u"Standard"},
    {308, u"High"},
    {309, u"Highest"},
    {324, u"Help"},
    {325, u"%1 full screen"},
    {326, u"%1 window"},
    {425, u"Off"},
    {426, u"Low"},
    {427, u"High"},
    {429, u"This display mode cannot be used in full screen on this machine."},
    {430, u"This preset needs a graphics card with pixel shader 2.0 or better."},
    {431, u"Exit the benchmark?"},
    {432, u"Loop"},
    {433, u"Loop on"},
    {434, u"End"},
    {435, u"Your machine has difficulty running the game. Lower the settings or consider an upgrade."},
    {436, u"The game runs, but lower settings will make it smoother."},
    {437, u"The game runs comfortably at these settings."},
    {438, u"The game runs very smoothly at these settings."},
    {439, u"End"},
    {440, u"End the benchmark now?"},
    {441, u"Loop"},
    {442, u"Repeat the four runs until stopped?"},
    {443, u"Stop repeating the runs?"},
};

// The keys are dense from 0, so this table has two entries and no gaps.
const std::map<int, std::u16string> kTable2 = {
    {0, u"Item"},
    {1, u"Skill"},
};

// The source order of the keys does not matter, because std::map sorts them. The highest key,
// 1377, sets the size: 1378 entries, nearly all of them gaps. Placeholders such as %1 and %d are
// stored as written; nothing here expands them.
const std::map<int, std::u16string> kTable3 = {
    {276, u"~"},
    {277, u"Direct input"},
    {278, u"Hiragana"},
    {279, u"Katakana"},
    {280, u"Full-width alphanumeric"},
    {281, u"Half-width katakana"},
    {282, u"Half-width alphanumeric"},
    {268, u"Ctrl"},
    {269, u"Shift"},
    {270, u"Alt"},
    {388, u"-"},
    {569, u"%.0f/%.0f"},
    {983, u"+"},
    {1092, u"Done"},
    {1093, u"In progress"},
    {1283, u"%d"},
    {1377, u"Not started"},
    {444, u"The benchmark was stopped before the end of the runs."},
    {1280, u"Screenshot saved: %1"},
    {1300, u"Click a check box to switch it, choose a radio button with the arrow keys and scroll the list "
           u"with the mouse wheel."},
};

const std::map<int, std::u16string> kTable4 = {
    {0, u"Connection to the server was lost."},
    {1, u"The request could not be processed."},
    {2, u"Please wait a moment."},
};

// The key names of table 1, one per key code from 0, stored as consecutive strings after
// entry 273, whose value is their count.
std::vector<std::u16string> KeyNames()
{
    // Only its position ties a name to its number: Esc is at 1, Space at 57. Inserting or removing
    // a name shifts all the later ones.
    static const char16_t* const kLow[] = {
        u"", u"Esc", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0", u"-", u"=", u"Back", u"Tab",
        u"Q", u"W", u"E", u"R", u"T", u"Y", u"U", u"I", u"O", u"P", u"[", u"]", u"Enter", u"Ctrl", u"A", u"S",
        u"D", u"F", u"G", u"H", u"J", u"K", u"L", u";", u"'", u"`", u"Shift", u"\\", u"Z", u"X", u"C", u"V",
        u"B", u"N", u"M", u",", u".", u"/", u"Right Shift", u"Num *", u"Alt", u"Space", u"Caps Lock", u"F1",
        u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"Num Lock", u"Scroll Lock", u"Num 7",
        u"Num 8", u"Num 9", u"Num -", u"Num 4", u"Num 5", u"Num 6", u"Num +", u"Num 1", u"Num 2", u"Num 3",
        u"Num 0", u"Num .", u"Key 84", u"F11", u"F12"};
    std::vector<std::u16string> names(std::begin(kLow), std::end(kLow));
    // Pads the list to 145 names, positions 0 to 144. The array above holds 87, so the fillers run
    // from "Key 87" to "Key 144"; the size is read before the append, which makes each number
    // equal to its position.
    while (names.size() < 145) {
        const std::string n = "Key " + std::to_string(names.size());
        // Widens char to char16_t one by one, which is correct because the text is plain ASCII.
        names.emplace_back(n.begin(), n.end());
    }
    return names;
}

// Entry values of table 1: 136 counts the word-character sets that start there.
const std::map<int, uint16_t> kTable1Params = {
    {136, 1},
};

// Entries 0..highest key; gaps are empty texts sharing one string.
std::vector<uint8_t> TextTable(int table, const std::map<int, std::u16string>& texts,
                               const std::map<int, uint16_t>& params = {},
                               const std::map<int, std::vector<std::u16string>>& lists = {})
{
    // The empty text has to come first: string 0 is what every gap entry points at.
    TextTableSpec spec = MakeTextTableSpec(table, {u""});
    // The map is sorted, so its last key is the highest. An empty map gives no entries at all, and
    // then the params and lists below are skipped too. Keys must not be negative, since they are
    // cast to size_t and used as indexes.
    const int count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    spec.entries.assign(static_cast<size_t>(count), TextTableEntry{0, 0});
    for (const auto& t : texts) {
        // The size before the push is the index the new text will get. In table 2, "Item" becomes
        // string 1 and "Skill" string 2, after the empty string 0. Numbers are 16-bit, so a table
        // can address at most 65536 strings.
        spec.entries[static_cast<size_t>(t.first)].stringNumber = static_cast<uint16_t>(spec.strings.size());
        spec.strings.push_back(t.second);
    }
    // A param for a key past the last text is dropped; it does not lengthen the table.
    for (const auto& p : params)
        if (p.first < count)
            spec.entries[static_cast<size_t>(p.first)].param = p.second;
    // Lists come after the params, so a list's length replaces any param given for the same key.
    for (const auto& l : lists) {
        if (l.first >= count)
            continue;
        TextTableEntry& entry = spec.entries[static_cast<size_t>(l.first)];
        // The entry records only where the list starts and how long it is, so the strings must
        // stay consecutive and in order.
        entry.stringNumber = static_cast<uint16_t>(spec.strings.size());
        entry.param = static_cast<uint16_t>(l.second.size());
        spec.strings.insert(spec.strings.end(), l.second.begin(), l.second.end());
    }
    return WriteTextTable(spec);
}

DataRow Row(std::vector<int32_t> keys, std::vector<DataCell> cells) { return DataRow{std::move(keys), std::move(cells)}; }

DataCell I(int32_t v) { return DataCell::MakeInt(v); }
DataCell T(const std::u16string& v) { return DataCell::MakeText(v); }

// keyColumns has to agree with the number of keys in each row: two for the skill levels, four for
// the actor classes, one elsewhere.
bool Table(uint32_t keyColumns, std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = keyColumns;
    spec.rows = std::move(rows);
    return WriteDataTable(spec, out, error);
}

// Stops at the first table that cannot be written and returns false; master is filled only by the
// last call, once all tables are ready.
bool BuildMaster(std::vector<uint8_t>& master, std::string& error)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    // Skills: column 0 flag, 1 value, 2 unused, 3 category code, 4 unused, 5 single-level flag.
    if (!Table(1, {Row({1001}, {I(1), I(12), I(0), I(2), I(0), I(0)}),
                   Row({1002}, {I(0), I(30), I(0), I(52), I(0), I(1)}),
                   Row({2001}, {I(0), I(5), I(0), I(8), I(0), I(0)}),
                   Row({2002}, {I(0), I(7), I(0), I(10), I(0), I(0)})},
               t, error))
        return false;
    // Stores a copy, because t is the output buffer of the next table as well.
    tables.emplace_back(0xFD38E805u, t);
    // Skill levels: keys (skill id, level); column 7 required value, column 8 category code.
    std::vector<DataRow> levels;
    // Levels 0 to 3 get the required values 0, 5, 10 and 15.
    for (int level = 0; level <= 3; ++level)
        levels.push_back(Row({1001, level}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(uint8_t(level * 5)),
                                             DataCell::MakeByte(2)}));
    // There is no row for level 4: the levels go from 3 to 5, and the value from 15 to 40.
    levels.push_back(Row({1001, 5}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(40), DataCell::MakeByte(2)}));
    // Skill 1002 has a single level: its level-1 row serves every level, its level-0 row none.
    levels.push_back(Row({1002, 0}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(1), DataCell::MakeByte(3)}));
    // Goes with the 1 in column 5 of skill 1002 in the skill table above; change the two together.
    levels.push_back(Row({1002, 1}, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), DataCell::MakeByte(9), DataCell::MakeByte(3)}));
    if (!Table(2, std::move(levels), t, error))
        return false;
    tables.emplace_back(0x4CCE3371u, t);
    // Skill texts: column 0 the name, column 1 a description.
    if (!Table(1, {Row({1001}, {T(u"Slash"), T(u"A quick cut.")}),
                   Row({1002}, {T(u"Guard"), T(u"NULL")}),
                   Row({2001}, {T(u"First Aid"), T(u"Restores a little health.")})},
               t, error))
        return false;
    // Skill 2002 has a row in the skill table only, so not every skill id is found here.
    tables.emplace_back(0xE3347FA5u, t);
    if (!Table(1, {Row({1001}, {I(1)}), Row({1002}, {I(2)}), Row({2001}, {I(3)})}, t, error))
        return false;
    tables.emplace_back(0x9E766DBEu, t);
    // Skill effects of scene events: column 5 the first effect, column 20 the second.
    std::vector<DataCell> effects(21, I(0));
    // The row has 21 cells, so column 20 is the last; a further column needs a longer vector.
    effects[5] = I(3001);
    effects[20] = I(3002);
    if (!Table(1, {Row({1001}, effects)}, t, error))
        return false;
    tables.emplace_back(0xCCCDE191u, t);
    if (!Table(1, {Row({1}, {I(0), T(u"Scene event")})}, t, error))
        return false;
    tables.emplace_back(0x6620AE8Eu, t);
    // Actor classes: keys (class code, class sub-id, value, kind).
    if (!Table(4, {Row({3, 1, 1, 0}, {I(100)}), Row({3, 1, 2, 0}, {I(101)})}, t, error))
        return false;
    tables.emplace_back(0xE4C0FFA5u, t);
    // Model table: the looks the runs use, with shape weight (column 2) and scale (column 3).
    if (!Table(1, {Row({700}, {I(0), I(0), I(100), I(110)}), Row({912}, {I(0), I(0), I(95), I(100)})}, t, error))
        return false;
    tables.emplace_back(0xB1773F98u, t);
    // Item table: item codes of the looks, their item id in column 32.
    auto item = [](int32_t id) {
        // 32 zero cells fill columns 0 to 31, so the id pushed next lands in column 32.
        std::vector<DataCell> cells(32, I(0));
        cells.push_back(I(id));
        return cells;
    };
    if (!Table(1, {Row({1}, item(686)), Row({2}, item(4101))}, t, error))
        return false;
    tables.emplace_back(0x03433C54u, t);
    return WriteMasterTable(tables, master, error);
}

} // namespace

void AddSampleTextsAndTables(CDataFolderWriter& writer)
{
    // Key 273 is a gap in the map, between 272 and 274, and receives the key names: the number of
    // the first one and the count 145. It is kept because it lies below the highest key, 443.
    writer.AddFile(0x03080001, TextTable(1, kTable1, kTable1Params, {{273, KeyNames()}}));
    writer.AddFile(0x03080002, TextTable(2, kTable2));
    writer.AddFile(0x03080003, TextTable(3, kTable3));
    writer.AddFile(0x03080004, TextTable(4, kTable4));
    writer.AddFile(0x03080005, WriteTextIndex({{1, 0, 2}, {2, 1, 1}, {3, 2, 1}}));
    std::vector<uint8_t> master;
    std::string error;
    // If a table fails, the master file is left out, while the text files added above stay.
    if (BuildMaster(master, error))
        writer.AddFile(0x04030001, master, true);
}

} // namespace tools

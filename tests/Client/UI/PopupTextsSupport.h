#pragma once
// Text tables 1 and 3 holding the sample data's popup texts (the benchmark's own), with texts of
// a test's own over them where it needs another format.
#include "Client/Data/TextTables.h"
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <algorithm>

namespace popuptest {

// Entry n names the text of n, or a list's first string with the count as its parameter; other
// entries read as empty texts.
inline bool LoadTextsAsTable(int table, const tools::SampleTexts& texts, const tools::SampleTextLists& lists = {})
{
    int entries = 0;
    for (const auto& t : texts)
        entries = std::max(entries, t.first + 1);
    for (const auto& l : lists)
        entries = std::max(entries, l.first + 1);
    tools::TextTableSpec spec;
    spec.strings.push_back(u"");
    spec.entries.resize(size_t(entries));
    for (const auto& t : texts) {
        spec.entries[size_t(t.first)].stringNumber = uint16_t(spec.strings.size());
        spec.strings.push_back(t.second);
    }
    for (const auto& l : lists) {
        spec.entries[size_t(l.first)].stringNumber = uint16_t(spec.strings.size());
        spec.entries[size_t(l.first)].param = uint16_t(l.second.size());
        for (const std::u16string& s : l.second)
            spec.strings.push_back(s);
    }
    const tools::TextTableSpec stamped = tools::MakeTextTableSpec(table, {});
    for (int k = 0; k < 4; ++k)
        spec.stamp[k] = stamped.stamp[k];
    return LoadTextTableImage(table, tools::WriteTextTable(spec));
}

// The popups' sample texts; `own3` replaces texts of table 3 (and `ownLists3` its lists).
inline bool LoadPopupTexts(const tools::SampleTexts& own3 = {}, const tools::SampleTextLists& ownLists3 = {})
{
    tools::SampleTexts table1, table3 = own3;
    tools::SampleTextLists lists3 = ownLists3;
    tools::AddPopupTexts(table1, table3, lists3);
    return LoadTextsAsTable(1, table1) && LoadTextsAsTable(3, table3, lists3);
}

inline void UnloadPopupTexts()
{
    UnloadTextTable1();
    UnloadTextTable3();
}

} // namespace popuptest

#pragma once
// A fake mission source for the mission panels (match mode, category-38 score entries {key, kind},
// the game state's mission key) and the tables the panels read, loaded as one master table.
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"
#include "../MissionPanelFixtures.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace missionpanels {

using tools::DataCell;

class CFakePanelSource : public IRaidMissionSource {
public:
    int32_t GetMatchMode() const override { return mode; }
    int32_t GetScoreEntryCount() const override { return static_cast<int32_t>(entries.size()); }
    bool GetScoreEntry(int32_t i, int32_t& key, int32_t& kind) const override
    {
        if (i < 0 || i >= GetScoreEntryCount())
            return false;
        key = entries[static_cast<size_t>(i)].first;
        kind = entries[static_cast<size_t>(i)].second;
        return true;
    }
    uint16_t GetMissionKey() const override { return missionKey; }
    void QueueMatchMessage(int32_t, int32_t) override {}
    int32_t CheckApply() const override { return applyCheck; }
    int32_t GetMissionCount() const override { return static_cast<int32_t>(missions.size()); }
    uint16_t GetMissionId(int32_t i) const override { return InList(i) ? missions[static_cast<size_t>(i)].first : 0; }
    const wchar_t* GetMissionName(int32_t i) const override
    {
        return InList(i) ? missions[static_cast<size_t>(i)].second.c_str() : nullptr;
    }
    bool InList(int32_t i) const { return i >= 0 && i < GetMissionCount(); }

    int32_t applyCheck = 6002;
    std::vector<std::pair<uint16_t, std::wstring>> missions;  // the category-38 mission list
    int32_t mode = 3;
    std::vector<std::pair<int32_t, int32_t>> entries;  // {key, kind}
    uint16_t missionKey = 0;
};

inline DataCell I(int32_t v)
{
    return DataCell::MakeInt(v);
}

inline DataCell T(const char16_t* v)
{
    return DataCell::MakeText(v);
}

// A mission row of 15 columns: kind (column 2), filter column 4, column 5, link key (column 6),
// columns 7 and 9-11, badge classes 12-14.
inline tools::DataRow MissionRow(int32_t key, int32_t kind, int32_t column4, int32_t link, int32_t badge)
{
    std::vector<DataCell> cells(15, I(0));
    cells[2] = I(kind);
    cells[4] = I(column4);
    cells[5] = I(0x1234 + key);
    cells[6] = I(link);
    cells[7] = I(70 + key);
    cells[9] = I(90 + key);
    cells[10] = I(100 + key);
    cells[11] = I(110 + key);
    cells[12] = I(badge);
    cells[13] = I(badge);
    cells[14] = I(badge);
    return tools::DataRow{{key}, cells};
}

// Score rows 11-14 (number, text); grades 1-5 from 0, 50, 100, 150, 200; missions 7 (link 40),
// 8 (link 41), 9 (kind 2) and 10 (badge 3); links of 40 to 201-203, 205, 206, of 41 to 204; the
// linked rows 201 and 203 of kind 1, 202 and 204 of kind 2, 206 of kind 3; beside the tables given.
inline bool LoadPanelTables(TableRows tables = {})
{
    std::vector<tools::DataRow> grades;
    for (int32_t g = 1; g <= 5; ++g)
        grades.push_back({{g}, {I(0), I(50 * (g - 1))}});
    tables.push_back({0x6C2134F9u, {{{11}, {I(101), T(u"eleven")}},
                                    {{12}, {I(102), T(u"twelve")}},
                                    {{13}, {I(103), T(u"thirteen")}},
                                    {{14}, {I(104), T(u"fourteen")}}}});
    tables.push_back({0x099E176Cu, grades});
    tables.push_back({0x5A1D3C79u, {MissionRow(7, 3, 9, 40, 0), MissionRow(8, 3, 5, 41, 0), MissionRow(9, 2, 9, 40, 0),
                                    MissionRow(10, 3, 9, 40, 3)}});
    tables.push_back({0x8AEBC593u, {{{1}, {I(40), I(201)}},
                                    {{2}, {I(40), I(202)}},
                                    {{3}, {I(41), I(204)}},
                                    {{4}, {I(40), I(203)}},
                                    {{5}, {I(40), I(205)}},
                                    {{6}, {I(40), I(206)}}}});
    tables.push_back({0xEC16E2FAu, {{{201}, {I(1), T(u"first one"), T(u"-")}},
                                    {{202}, {I(2), T(u"-"), T(u"second one")}},
                                    {{203}, {I(1), T(u"first two"), T(u"-")}},
                                    {{204}, {I(2), T(u"-"), T(u"second two")}},
                                    {{206}, {I(3), T(u"third"), T(u"third")}}}});
    return LoadTablesAsMaster(tables);
}

} // namespace missionpanels

#pragma once
// The tables the field map tests share, written with the sample-data writers.
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MapBoardTableWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A registry holding the map-info table with boards 1 and 2 and the object tables of board 1.
inline void LoadFieldMapTables(CDataTableRegistry& registry)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    std::string error;
    ASSERT_TRUE(tools::WriteMapInfoTable({{1, 500, 10, 20, 50, 50}, {2, 501, 0, 0, 30, 30}}, t, error)) << error;
    tables.emplace_back(kMapInfoTableId, t);
    // Object 10: a kind-3 place label; 11: a second-name object; 12 skipped; 13 on a board
    // without a map-info row; 14 a second name of 20 characters (too long); 15 a kind whose low
    // byte is 4 with a lower priority.
    ASSERT_TRUE(tools::WriteMapObjectTable({{10, 1, 3, 1100000, 2050000, 0, 0},
                                            {11, 1, 0, 1200000, 2100000, 0, 5},
                                            {12, 1, 3, 1300000, 2100000, 1, 0},
                                            {13, 9, 3, 1300000, 2100000, 0, 0},
                                            {14, 1, 0, 1250000, 2100000, 0, 6},
                                            {15, 1, 0x104, 1300000, 2200000, 0, 0}},
                                           t, error))
        << error;
    tables.emplace_back(kMapObjectTableId, t);
    ASSERT_TRUE(tools::WriteMapObjectNameTable({{10, u"Old Mill"}, {15, u"Well"}}, t, error)) << error;
    tables.emplace_back(kMapObjectNameTableId, t);
    ASSERT_TRUE(tools::WriteMapSecondNameTable({{11, 5, u"Ferry"}, {14, 6, u"Twenty characters xx"}}, t, error)) << error;
    tables.emplace_back(kMapSecondNameTableId, t);
    ASSERT_TRUE(tools::WriteMapPriorityTable({{3, 20}, {4, 10}}, t, error)) << error;
    tables.emplace_back(kMapObjectPriorityTableId, t);
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
}


#include "tools/DataBuilder/UI/SampleMissionPanels.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

bool AddSampleMissionPanelTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    auto I = DataCell::MakeInt;
    // The result grades 1-5 from their thresholds (column 1). The counter bands and their names
    // are the code grades' tables, and the links the category-30 map's mission list.
    DataTableSpec spec;
    spec.keyColumns = 1;
    for (int32_t g = 1; g <= 5; ++g)
        spec.rows.push_back(DataRow{{g}, {I(0), I(40 * (g - 1))}});
    std::vector<uint8_t> t;
    if (!WriteDataTable(spec, t, error))
        return false;
    tables.emplace_back(0x099E176Cu, t);
    return true;
}

void AddMissionPanelTexts(SampleTexts& table3, SampleTextLists& lists3, SampleTextLists& lists1)
{
    lists3.emplace(1178, std::vector<std::u16string>{u"The board lists the errands of the village.",
                                                      u"Pick one, finish it, and come back for the reward.",
                                                      u"Tick the box to keep this page from showing again."});
    table3.emplace(1264, u"Goals");
    table3.emplace(1265, u"Risks");
    lists1.emplace(387, std::vector<std::u16string>{u"", u"Next", u"Then", u"Also"});
}

} // namespace tools

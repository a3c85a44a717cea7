/*
 * Converts item descriptions into DataRow values for four tables, each keyed by a single id. The
 * functions only build rows and cannot report an error; the caller collects the rows and passes
 * them to a table writer, which checks the keys. ItemRow fills a preset array by column number,
 * while the others list their cells in column order.
 */
#include "tools/DataWriters/Tables/ItemTableWriters.h"

#include <vector>

namespace tools {

DataRow ItemRow(const S_ITEM_ROW_DESC& item)
{
    // Every column starts as integer 0, which is what columns 13 to 16 keep, since nothing below
    // assigns them. An assignment replaces the whole cell, so the byte columns change their kind
    // as well as their value.
    std::vector<DataCell> cells(43, DataCell::MakeInt(0));
    cells[0] = DataCell::MakeInt(item.icon);
    cells[1] = DataCell::MakeInt(item.kindId);
    cells[2] = DataCell::MakeInt(item.stackable);
    cells[3] = DataCell::MakeInt(item.value4);
    cells[4] = DataCell::MakeByte(item.tradeFlag);
    cells[5] = DataCell::MakeByte(item.byte3);
    // The field is 32 bits wide but the cell is one byte, so only values from 0 to 255 survive the
    // cast.
    cells[9] = DataCell::MakeByte(static_cast<uint8_t>(item.sexRestriction));
    cells[10] = DataCell::MakeInt(item.requiredLevel);
    cells[11] = DataCell::MakeInt(item.requiredCode);
    cells[12] = DataCell::MakeInt(item.compatibility);
    cells[6] = DataCell::MakeInt(item.value6);
    cells[7] = DataCell::MakeInt(item.skillId);
    cells[8] = DataCell::MakeInt(item.skillLevel);
    for (int c = 0; c < 15; ++c)
        cells[static_cast<size_t>(17 + c)] = DataCell::MakeInt(item.stats[c]);
    // Has to come after the loop, which has already put stats[0] here and would otherwise
    // overwrite the bag capacity. With stats[0] = 0 and bagCapacity = 20 the cell holds 20; with
    // stats[0] = 5 it holds 5.
    cells[17] = DataCell::MakeInt(item.stats[0] != 0 ? item.stats[0] : item.bagCapacity);
    cells[32] = DataCell::MakeInt(item.lookId);
    cells[33] = DataCell::MakeByte(item.combination);
    cells[34] = DataCell::MakeInt(item.capacity);
    cells[35] = DataCell::MakeInt(item.filled);
    cells[36] = DataCell::MakeInt(item.condition);
    cells[37] = DataCell::MakeInt(item.effectKey);
    for (int c = 0; c < 4; ++c)
        cells[static_cast<size_t>(38 + c)] = DataCell::MakeInt(item.effectArgs[c]);
    cells[42] = DataCell::MakeInt(item.lookChange);
    return {{item.itemId}, cells};
}

DataRow ItemKindRow(const S_ITEM_KIND_ROW_DESC& kind)
{
    // The position in the list is the column number, so a new field belongs at the end unless the
    // columns are to shift.
    return {{kind.kindId},
            {DataCell::MakeInt(kind.equipClass), DataCell::MakeInt(kind.kindCode), DataCell::MakeInt(kind.cooldownGroup),
             DataCell::MakeInt(kind.cooldownLength), DataCell::MakeInt(kind.sortKey)}};
}

DataRow ItemTextRow(int32_t itemId, const std::u16string& name, const std::u16string& textA,
                    const std::u16string& textB)
{
    return {{itemId}, {DataCell::MakeText(name), DataCell::MakeText(textA), DataCell::MakeText(textB)}};
}

DataRow KindNameRow(int32_t kindId, const std::u16string& name)
{
    return {{kindId}, {DataCell::MakeText(name)}};
}

} // namespace tools

#include "tools/DataBuilder/Runs/SampleRecipes.h"

#include "tools/DataBuilder/Runs/SampleItems.h"

namespace tools {

namespace {

DataCell I(int32_t v) { return DataCell::MakeInt(v); }
DataCell T(const std::u16string& v) { return DataCell::MakeText(v); }

struct S_SAMPLE_RECIPE {
    int32_t id;         // the item it makes
    int32_t category;
    int32_t level;
    std::vector<std::pair<int32_t, int32_t>> materials;   // (item id, count)
};

// A potion from two herbs, a ring from 20 herbs and a potion (more herbs than the bag holds), a
// cap from three potions of the second skill.
const S_SAMPLE_RECIPE kRecipes[] = {
    {kSamplePotion, kSampleRecipeCategory, 1, {{kSampleHerb, 2}}},
    {kSampleRing, kSampleRecipeCategory, 1, {{kSampleHerb, 20}, {kSamplePotion, 1}}},
    {kSampleCap, kSampleRecipeCategory2, 1, {{kSamplePotion, 3}}},
};

struct S_RESULT_TEXT {
    int32_t code;
    int32_t number;
    const char16_t* text;
};
const S_RESULT_TEXT kResults[] = {
    {5605, 760, u"You cannot make anything while busy."},
    {5610, 761, u"Not enough materials to go on."},
    {5612, 762, u"The bag has no room for what you made."},
};

bool Table(uint32_t keyColumns, std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = keyColumns;
    spec.rows = std::move(rows);
    return WriteDataTable(spec, out, error);
}

} // namespace

std::vector<DataRow> SampleRecipeSkillRows()
{
    // The skill table's columns as its other rows have them: a production skill (class 10) on
    // oneself, no range.
    std::vector<DataRow> rows;
    for (int32_t id : {kSampleRecipeSkill, kSampleRecipeSkill2}) {
        std::vector<DataCell> cells = {I(0), I(0), I(0), I(10), I(0), I(1), DataCell::MakeByte(1)};
        cells.resize(18, I(0));
        rows.push_back(DataRow{{id}, cells});
    }
    return rows;
}

std::vector<DataRow> SampleRecipeSkillTextRows()
{
    return {DataRow{{kSampleRecipeSkill}, {T(u"Herbalism"), T(u"Makes remedies of herbs.")}},
            DataRow{{kSampleRecipeSkill2}, {T(u"Tailoring"), T(u"NULL")}}};
}

bool AddSampleRecipeTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    std::vector<uint8_t> t;
    // By skill id: column 0 the row key (the recipes' category), column 1 the mode.
    if (!Table(1, {DataRow{{kSampleRecipeSkill}, {I(kSampleRecipeCategory), I(1)}},
                   DataRow{{kSampleRecipeSkill2}, {I(kSampleRecipeCategory2), I(1)}}},
               t, error))
        return false;
    tables.emplace_back(0x3BF21986u, t);
    // By row number: column 0 the recipe id, 1 a value, 2 the category, 3 the skill level, then
    // (material, count, spare) from column 4, and column 28; every row holds all 29 columns.
    std::vector<DataRow> recipes;
    int32_t row = 0;
    for (const S_SAMPLE_RECIPE& r : kRecipes) {
        std::vector<DataCell> cells(29, I(0));
        cells[0] = I(r.id);
        cells[1] = I(1);
        cells[2] = I(r.category);
        cells[3] = I(r.level);
        for (size_t k = 0; k < r.materials.size(); ++k) {
            cells[4 + 3 * k] = I(r.materials[k].first);
            cells[5 + 3 * k] = I(r.materials[k].second);
        }
        recipes.push_back(DataRow{{++row}, cells});
    }
    if (!Table(1, std::move(recipes), t, error))
        return false;
    tables.emplace_back(0x28D36947u, t);
    return true;
}

void AddRecipeTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    table3.insert({906, u"%d left"});
    table3.insert({907, u"All skills"});
    for (const S_RESULT_TEXT& r : kResults) {
        if (!table4.emplace(r.number, r.text).second)
            continue;
        index.push_back({r.code, r.number, 1});
    }
}

} // namespace tools

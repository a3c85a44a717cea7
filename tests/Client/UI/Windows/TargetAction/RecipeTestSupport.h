#pragma once
// Fixture pieces of the recipe window tests: the skill, recipe and item tables written by the
// data-table writer, a controller whose four checks answer from sets the test fills, and a game
// source with a skill book, bag counts and the running action's gauge values.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/UI/Windows/TargetAction/Controller50005.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace recipetest {

constexpr uint32_t kSkillModeTable = 0x3BF21986u;
constexpr uint32_t kRecipeTable = 0x28D36947u;
constexpr uint32_t kSkillTable = 0xFD38E805u;
constexpr uint32_t kSkillTextTable = 0xE3347FA5u;
constexpr uint32_t kItemTable = 0x03433C54u;
constexpr uint32_t kItemTextTable = 0x8D04AE52u;

// A row of table 0x3BF21986: the skill id (first key), the row key (column 0) and the mode
// (column 1). The second key tells rows of one skill apart.
struct S_MODE_ROW {
    int32_t nSkillId;
    int32_t nRowKey;
    int32_t nMode;
};

// A row of table 0x28D36947.
struct S_RECIPE_ROW {
    int32_t nRecipeId;
    int32_t nCategory;
    int32_t nLevel;
    std::vector<std::pair<int32_t, int32_t>> materials;   // (item id, count)
};

// An item with its icon id and name.
struct S_ITEM_ROW {
    int32_t nId;
    int32_t nIcon;
    std::u16string name;
};

// A skill of the skill table with its name.
struct S_SKILL_ROW {
    int32_t nId;
    std::u16string name;
};

struct S_RECIPE_TABLES {
    std::vector<S_MODE_ROW> modes;
    std::vector<S_RECIPE_ROW> recipes;
    std::vector<S_SKILL_ROW> skills;
    std::vector<S_ITEM_ROW> items;
};

inline bool LoadRecipeTables(const S_RECIPE_TABLES& t)
{
    using tools::DataCell;
    auto I = DataCell::MakeInt;
    auto T = DataCell::MakeText;
    std::vector<std::pair<uint32_t, std::vector<tools::DataRow>>> specs(6);
    specs[0].first = kSkillModeTable;
    int32_t serial = 0;
    for (const S_MODE_ROW& m : t.modes)
        specs[0].second.push_back({{m.nSkillId, ++serial}, {I(m.nRowKey), I(m.nMode)}});
    specs[1].first = kRecipeTable;
    serial = 0;
    for (const S_RECIPE_ROW& r : t.recipes) {
        // Every column up to 28, the last one read.
        std::vector<DataCell> cells(29, I(0));
        cells[0] = I(r.nRecipeId);
        cells[1] = I(r.nRecipeId + 1);
        cells[2] = I(r.nCategory);
        cells[3] = I(r.nLevel);
        for (size_t k = 0; k < r.materials.size() && k < 8; ++k) {
            cells[4 + 3 * k] = I(r.materials[k].first);
            cells[5 + 3 * k] = I(r.materials[k].second);
        }
        cells[28] = I(28);
        specs[1].second.push_back({{++serial}, cells});
    }
    specs[2].first = kSkillTable;
    specs[3].first = kSkillTextTable;
    for (const S_SKILL_ROW& s : t.skills) {
        specs[2].second.push_back({{s.nId}, {I(0), I(0), I(0), I(1)}});
        specs[3].second.push_back({{s.nId}, {T(s.name), T(u"NULL")}});
    }
    specs[4].first = kItemTable;
    specs[5].first = kItemTextTable;
    for (const S_ITEM_ROW& item : t.items) {
        specs[4].second.push_back({{item.nId}, {I(item.nIcon), I(0), I(1)}});
        specs[5].second.push_back({{item.nId}, {T(item.name), T(u"NULL")}});
    }
    std::string error;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    for (auto& [id, rows] : specs) {
        tools::DataTableSpec spec;
        spec.keyColumns = id == kSkillModeTable ? 2 : 1;
        spec.rows = rows;
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
    }
    std::vector<uint8_t> master;
    return tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// Adds a record to the book for every skill of the table.
inline void AddSkillRecords(const S_RECIPE_TABLES& t, CSkillBook& book)
{
    for (const S_SKILL_ROW& s : t.skills) {
        const CTableRowRef main = g_DataTableRegistry.GetTableFD38E805()->FindRow(&s.nId);
        const CTableRowRef text = g_DataTableRegistry.GetTableE3347FA5()->FindRow(&s.nId);
        book.AddRecord(static_cast<uint32_t>(s.nId), main, text, CTableRowRef());
    }
}

// The controller with its four checks answered by the test: learned skills, the requirement
// value of a row key, the level value of a (category, level) pair and the blocked recipes.
class CFakeRecipeController : public CController50005 {
public:
    bool HasSkill(int32_t skillId) const override { return learned.count(skillId) != 0; }
    int32_t GetKindLevel(int32_t rowKey) const override
    {
        const auto it = allowed.find(rowKey);
        return it != allowed.end() ? it->second : 0;
    }
    int32_t GetLevelValue(int32_t rowKey, int32_t level) const override
    {
        const auto it = levels.find({rowKey, level});
        return it != levels.end() ? it->second : 0;
    }
    int32_t IsRecordBlocked(int32_t key) const override { return blocked.count(key) != 0 ? 1 : 0; }

    std::set<int32_t> learned;
    std::map<int32_t, int32_t> allowed;
    std::map<std::pair<int32_t, int32_t>, int32_t> levels;
    std::set<int32_t> blocked;
};

class CFakeRecipeSource : public ITargetActionSource {
public:
    bool GetTargetKindKey(int32_t& key) override
    {
        key = kindKey;
        return hasTarget;
    }
    const CSkillBook* GetSkillBook() override { return &book; }
    int32_t GetActionState() override { return state; }
    int32_t GetRunningWord() override { return running; }
    int32_t GetProgressTotal() override { return total; }
    float GetProgress() override { return progress; }
    int32_t GetProgressCount() override { return count; }
    int32_t CountItem(int32_t itemId) override
    {
        const auto it = bag.find(itemId);
        return it != bag.end() ? it->second : 0;
    }

    bool hasTarget = false;
    int32_t kindKey = 0;
    CSkillBook book;
    int32_t state = 0;
    int32_t running = 0;
    int32_t total = 0;
    float progress = 0.0f;
    int32_t count = 0;
    std::map<int32_t, int32_t> bag;
};

} // namespace recipetest

#pragma once
// Fixtures of the item window tests: item records made of columns the test sets, a skill book
// and an own character the test controls, the benchmark's tooltip texts in text table 3, the
// effect, class-set and skill tables in the registry, and a fixed-metric font (every character of
// size 14 is 7 pixels wide) so that layouts can be checked to the pixel.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipContext.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "tools/DataBuilder/UI/SampleTooltipTexts.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../PopupTextsSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace itemtiptest {

constexpr float kGlyph = 7.0f;
constexpr uint32_t kSkillId = 900;
constexpr int32_t kEffectKey = 5;
constexpr int32_t kOtherEffectKey = 6;
constexpr int32_t kClassSetAll = 1;
constexpr int32_t kClassSetTwo = 2;

// Every printable character of size 14 is kGlyph wide: the glyph cache answers before GDI does.
inline void UseFixedMetricFont()
{
    g_UIFont.Reset();
    // A slot just assigned goes to the front of the recency list, so the next one takes another.
    for (wchar_t ch = 0x20; ch < 0x7F; ++ch)
        g_UIFont.TouchSlot(g_UIFont.AssignSlot(ch, nullptr, 0, 14, 0, 0, static_cast<uint8_t>(kGlyph), 14));
}

inline float X(const CUIElement* e) { return e->GetPosition().GetPixelX(); }
inline float Y(const CUIElement* e) { return e->GetPosition().GetPixelY(); }
inline float W(const CUIElement* e) { return e->GetSize().GetPixelX(); }
inline float H(const CUIElement* e) { return e->GetSize().GetPixelY(); }
inline bool Shown(const CUIElement* e) { return e != nullptr && !e->IsOwnHidden(); }
inline bool Is(CColor32 c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b && c.a == 255; }
inline bool IsBlue(CColor32 c) { return Is(c, 0, 0, 255); }
inline bool IsOrange(CColor32 c) { return Is(c, 255, 140, 86); }
inline bool IsWhite(CColor32 c) { return Is(c, 255, 255, 255); }

inline float TextWidth(const std::wstring& text)
{
    return kGlyph * static_cast<float>(text.size());
}

class CTestItem : public ITooltipItemRecord {
public:
    std::map<int, int32_t> columns;
    int32_t pairs[2][2] = {};  // [column 34, column 36][part]
    int32_t detail[2] = {};
    int32_t flag = 0;
    std::wstring texts[5] = {L"Sword", L"Sharp", L"A plain blade.", L"Blade", L""};
    uint32_t id = 101;

    uint32_t GetItemId() const override { return id; }
    int32_t GetCategory() const override { return GetColumn(1); }
    uint32_t GetSkillId() const override { return static_cast<uint32_t>(GetColumn(7)); }
    int32_t GetEquipmentType() const override { return detail[0]; }
    void Load(uint32_t itemId) override { id = itemId; }
    void CopyFrom(const ITooltipItemRecord& other) override { id = other.GetItemId(); }
    int32_t GetColumn(int column) const override
    {
        auto it = columns.find(column);
        return it != columns.end() ? it->second : 0;
    }
    int32_t GetPairValue(int column, int part) const override
    {
        return column == 34 ? pairs[0][part & 1] : column == 36 ? pairs[1][part & 1] : 0;
    }
    int32_t GetDetailColumn(int column) const override { return column == 0 || column == 1 ? detail[column] : 0; }
    int32_t GetFlagWord() const override { return flag; }
    const wchar_t* GetText(EText which) const override { return texts[which].c_str(); }
};

// The popup shows items only while its skill window exists: an empty one.
class CEmptySkillWindow : public CUIControl, public ITooltipSkillWindow {
public:
    CEmptySkillWindow()
    {
        m_pFrame = new CUIControl();
        AddChild(m_pFrame);
        m_pTitle = new CUIControl();
        AddChild(m_pTitle);
    }
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override { return m_pFrame; }
    CUIElement* GetTitleLabel() override { return m_pTitle; }
    void BuildBody(const ITooltipItemRecord&) override {}

private:
    CUIControl* m_pFrame = nullptr;
    CUIControl* m_pTitle = nullptr;
};

class CTestContext : public IItemTooltipContext {
public:
    CSkillRecord skill;
    bool hasSkill = false;
    bool hasCharacter = false;
    int32_t sex = 1, classCode = 1, level = 10;
    uint8_t codeByte = 0;

    const CSkillRecord* FindSkill(uint32_t skillId) const override
    {
        return hasSkill && skillId == kSkillId ? &skill : nullptr;
    }
    bool HasOwnCharacter() const override { return hasCharacter; }
    int32_t GetOwnSex() const override { return sex; }
    int32_t GetOwnClass() const override { return classCode; }
    int32_t GetOwnLevel() const override { return level; }
    uint8_t GetOwnCodeByte(uint8_t) const override { return codeByte; }
};

// The skill's description in its text row, which differs from the main row's column 1.
constexpr const wchar_t* kSkillTextDescription = L"Cuts fast and clean.";

// The tables the item windows read: a skill main row (name, description, byte column 6 = 2) and
// its text row (name, description), two effect rows, two class sets (every column; columns 0 and
// 4), the kind-code and code-name tables of the proficiency line.
inline bool LoadItemTooltipTables(const std::u16string& skillName = u"Slash")
{
    using tools::DataCell;
    std::string error;
    tools::DataTableSpec skills, skillTexts, effects, classSets, kindCodes, codeNames;
    skills.rows.push_back({{int32_t(kSkillId)},
                           {DataCell::MakeText(skillName), DataCell::MakeText(u"A quick cut."), DataCell::MakeInt(0),
                            DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeByte(2)}});
    skillTexts.rows.push_back(
        {{int32_t(kSkillId)}, {DataCell::MakeText(skillName), DataCell::MakeText(u"Cuts fast and clean.")}});
    effects.rows.push_back({{kEffectKey}, {DataCell::MakeText(u"Keen edge"), DataCell::MakeText(u"Cuts %d deeper.")}});
    effects.rows.push_back(
        {{kOtherEffectKey}, {DataCell::MakeText(u"Fire"), DataCell::MakeText(u"%d %d %d %d %d")}});
    std::vector<DataCell> all(10, DataCell::MakeInt(1)), two(10, DataCell::MakeInt(0));
    two[0] = two[4] = DataCell::MakeInt(1);
    classSets.rows.push_back({{kClassSetAll}, all});
    classSets.rows.push_back({{kClassSetTwo}, two});
    kindCodes.rows.push_back({{1}, {DataCell::MakeInt(3)}});
    codeNames.rows.push_back({{3}, {DataCell::MakeText(u"Blades")}});
    std::vector<uint8_t> a, b, c, d, e, f, master;
    if (!tools::WriteDataTable(skills, a, error) || !tools::WriteDataTable(effects, b, error) ||
        !tools::WriteDataTable(classSets, c, error) || !tools::WriteDataTable(kindCodes, d, error) ||
        !tools::WriteDataTable(codeNames, e, error) || !tools::WriteDataTable(skillTexts, f, error))
        return false;
    if (!tools::WriteMasterTable({{kSkillTableId, a},
                                  {0x4C99D785u, b},
                                  {0x232FEA4Du, c},
                                  {0x8F1055BFu, d},
                                  {0x9E766DBEu, e},
                                  {kSkillTextTableId, f}},
                                 master, error))
        return false;
    return g_DataTableRegistry.LoadMasterImage(master) == 1;
}

inline bool LoadItemTooltipTexts()
{
    tools::SampleTexts texts;
    tools::SampleTextLists lists;
    tools::AddItemTooltipTexts(texts, lists);
    return popuptest::LoadTextsAsTable(3, texts, lists);
}

// The skill record of the context: its main row and its text row from the registry's tables.
inline void FillSkill(CSkillRecord& skill)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kSkillTableId);
    const CDataTable* texts = g_DataTableRegistry.GetTable(kSkillTextTableId);
    const int32_t key[1] = {int32_t(kSkillId)};
    skill.m_aRows[0] = table != nullptr ? table->FindRow(key) : CTableRowRef();
    skill.m_TextRow = texts != nullptr ? texts->FindRow(key) : CTableRowRef();
    skill.m_nSkillId = kSkillId;
}

} // namespace itemtiptest

#pragma once
// The tooltip popup's window for items that carry a skill (item category 57): the item's header
// lines and, in the detailed mode, a skill card of its own filled with the item's skill at the
// item's level. The mode is the TooltipMode option: 1 the name only, 2 the header, 3 detailed.
#include "Client/UI/UIControl.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <cstdint>
#include <string>

class CSkillInfoCard;
class CUILabel;
class CUIWindow;

// The item fields the skill window shows.
struct S_SKILL_ITEM {
    const wchar_t* pszName = nullptr;       // null or empty: no name
    const wchar_t* pszSubtitle = nullptr;
    const wchar_t* pszCategory = nullptr;   // the item category's name
    int32_t nRestriction = 0;               // 2..7 add a restriction line
    uint32_t nSkillId = 0;
    uint8_t nSkillLevel = 0;
};

class CSkillTooltipWindow : public CUIControl, public ITooltipSkillWindow {
public:
    static constexpr float kWidth = 286.0f;
    static constexpr int kMaxNameChars = 1023;
    static constexpr int kSkillCaptionText = 1232;
    static constexpr int kCategoryText = 542;
    static constexpr int kRestrictionList = 119;
    static constexpr float kMargin = 8.0f;
    // The header's cuts, in UTF-16 units: the subtitle, and the name and the category's name.
    static constexpr int kSubtitleUnits = 96;
    static constexpr int kShortTextUnits = 32;
    static constexpr int kSkillLevelColumn = 8;  // the item record's column of its skill's level

    CSkillTooltipWindow();
    ~CSkillTooltipWindow() override;

    // Creates the children; 0 when the frame window cannot be made.
    int Create(const wchar_t* title, int32_t windowId, float fontSize);
    void Draw() override;

    // ITooltipSkillWindow
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override;
    CUIElement* GetTitleLabel() override;
    void BuildBody(const ITooltipItemRecord& item) override;

    // The bodies on an item's fields; BuildBody reads them from the item record.
    void BuildBody(const S_SKILL_ITEM& item);
    void BuildNameOnly(const S_SKILL_ITEM& item);
    void BuildBasicBody(const S_SKILL_ITEM& item);
    void BuildDetailedBody(const S_SKILL_ITEM& item);

    CSkillInfoCard* GetCard() const { return m_pCard; }
    CUIControl* GetSkillPanel() const { return m_pSkillPanel; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetRestrictionLabel() const { return m_pRestriction; }
    CUILabel* GetSubtitleLabel() const { return m_pSubtitle; }
    CUILabel* GetCategoryLabel() const { return m_pCategory; }

    // The restriction line's string of list 119 for item column 4; 0 for codes outside 2..7.
    static int GetRestrictionString(int32_t code);

private:
    CUILabel* AddLabel(const CColor32& colour);
    // The header lines from y (the cursor's x starts at the margin); widens w to the lines it
    // shows and returns the y below them.
    float FillHeader(const S_SKILL_ITEM& item, float& w, float y);
    void ShowSkillPart(bool shown);

    CUIWindow* m_pFrame = nullptr;
    float m_fFontSize = 14.0f;
    CUILabel* m_pTitle = nullptr;
    CUILabel* m_pSubtitle = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pCategory = nullptr;
    CUILabel* m_pRestriction = nullptr;
    CUIControl* m_pSkillPanel = nullptr;
    CUILabel* m_pSkillCaption = nullptr;
    CSkillInfoCard* m_pCard = nullptr;
};

// Reads the skill window's header fields of an item from the item tables (category and
// restriction by item id; name and subtitle from the item texts). The skill id and level stay 0:
// they are the item record's.
S_SKILL_ITEM ReadSkillItem(uint32_t itemId, std::wstring (&texts)[3]);

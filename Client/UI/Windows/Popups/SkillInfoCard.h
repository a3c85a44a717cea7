#pragma once
// The skill info card (popup kind 4): an icon, the skill's category and name, and one of five
// content panels picked by the skill's category and the card-detail option. The skill tooltip
// builds a second card with the same build step and fills it with the full fill directly.
#include "Client/UI/Controls/UIInfoCard.h"

#include <cstdint>

class CSkillRecord;
class CUIControl;
class CUIImageButton;
class CUILabel;
class CUINumberLabel;
class CUITextView;

class CSkillInfoCard : public CUIInfoCard {
public:
    static constexpr int kPopupKind = 4;
    static constexpr int kDetailOption = 47;    // InfoCardMode (option block byte 47): 1 compact, 2 description, 3 full
    static constexpr int kIconCount = 7;

    CSkillInfoCard();

    // Creates the icon, the labels and the five panels; 0 when a control cannot be made.
    int Build();
    using CUIInfoCard::Show;
    // Hides the card, fills it by the detail option and shows it when the fill succeeded.
    int Show(const CSkillRecord* record, uint8_t level);
    // The full fill whatever the option says; 1 when something is shown.
    int ShowSkillDetails(const CSkillRecord* record, uint8_t level);

    // Which panel the last fill chose: 0..4 for A..E, -1 for none.
    int GetShownPanel() const { return m_nShownPanel; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetCategoryLabel() const { return m_pCategory; }
    CUIImageButton* GetIcon() const { return m_pIcon; }
    CUILabel* GetRequirementCaption(int panel) const;
    CUILabel* GetRequirementLabel(int panel) const;
    CUITextView* GetDescription(int panel) const;
    CUINumberLabel* GetValueA(int i) const { return i >= 0 && i < 4 ? m_apValuesA[i] : nullptr; }
    CUILabel* GetKindValueA() const { return m_pKindA; }
    CUILabel* GetValueC() const { return m_pValueC; }
    // Panel A's caption over its icon row (text 992).
    CUILabel* GetIconCaption() const { return m_pIconCaption; }
    // Panel A's row of requirement icons 0..6, their labels and the level caption at its end.
    CUIImageButton* GetRowIcon(int i) const { return i >= 0 && i < kIconCount ? m_apIcons[i] : nullptr; }
    CUILabel* GetRowIconLabel(int i) const { return i >= 0 && i < kIconCount ? m_apIconLabels[i] : nullptr; }
    CUILabel* GetLevelCaption() const { return m_pLevelCaption; }

    // The header's icon image of a category; 247 (and a hidden icon) for the others.
    static int32_t GetCategoryIcon(int32_t category);

private:
    struct S_PANEL {
        CUIControl* pPanel = nullptr;
        CUITextView* pDescription = nullptr;
        CUILabel* pRequirementCaption = nullptr;
        CUILabel* pRequirement = nullptr;
    };

    int BuildPanelA(float top);
    int BuildPanelB(float top);
    int BuildPanelC(float top);
    int BuildPanelD(float top);
    CUILabel* AddCaption(CUIElement* parent, int textId, float x, float y, uint32_t colour);
    CUINumberLabel* AddValue(CUIElement* parent, float x, float y);
    CUITextView* AddDescription(CUIElement* parent, float y);
    bool AddRequirement(S_PANEL& panel, float y);
    // Where panel A's requirement line stands: below its icon row.
    float RequirementTopA() const;

    void FillHeader(const CSkillRecord& record, int level);
    bool FillA(const CSkillRecord& record, int level, bool special);
    void FillC(const CSkillRecord& record, int level);
    void FillDescription(S_PANEL& panel, const CSkillRecord& record, int emptyText);
    void FillRequirement(S_PANEL& panel, const CSkillRecord& record, int level);
    void PlacePanel(int index);
    void Compact(int panel);

    CUIImageButton* m_pIcon = nullptr;
    CUILabel* m_pCategory = nullptr;
    CUILabel* m_pName = nullptr;
    S_PANEL m_aPanels[5];
    CUINumberLabel* m_apValuesA[4] = {};
    CUILabel* m_pKindA = nullptr;
    CUILabel* m_pIconCaption = nullptr;
    CUIImageButton* m_apIcons[kIconCount] = {};
    CUILabel* m_apIconLabels[kIconCount] = {};
    CUILabel* m_pLevelCaption = nullptr;
    CUILabel* m_pValueC = nullptr;
    int m_nShownPanel = -1;
};

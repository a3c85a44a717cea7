#pragma once
// The popup of kind 10: a table entry's name, kind and description with a requirement row and
// two numbers beside their icons, filled from three data tables by the entry's key.
#include "Client/UI/UIPanel.h"

#include <cstdint>

class CUIControl;
class CUIImageButton;
class CUILabel;
class CUINumberLabel;
class CUITextView;

class CEntryInfoPopup : public CUIPanel {
public:
    static constexpr float kWidth = 310.0f;
    // Data tables by name hash: texts (name, description, kind), values, requirement names.
    static constexpr uint32_t kTextTable = 0xC08FCE66u;
    static constexpr uint32_t kValueTable = 0xF5BD1197u;
    static constexpr uint32_t kRequirementTable = 0xD4CA5DDCu;
    // Columns of the value table's row: the two numbers and the required value (a key of the
    // requirement table).
    static constexpr int kFirstValueColumn = 3;
    static constexpr int kSecondValueColumn = 4;
    static constexpr int kRequirementColumn = 5;
    // Text table 3.
    static constexpr int kKindCaptionText = 296;
    static constexpr int kRequirementCaptionText = 298;
    static constexpr int kValuesCaptionText = 299;
    static constexpr int kRequirementText = 302;
    static constexpr int kNoRequirementText = 385;
    static constexpr int kFirstIcon = 502;
    static constexpr int kSecondIcon = 429;
    static constexpr uint32_t kNameColour = 0xFF00FF00u;
    static constexpr uint32_t kCaptionColour = 0xFFFFFF00u;
    static constexpr uint32_t kUnmetColour = 0xFFFF0000u;
    static constexpr uint32_t kMetColour = 0xFFFFFFFFu;

    CEntryInfoPopup();

    // Creates the controls; 0 when the description's scroll bar cannot be made.
    int Build();
    void Fill(int32_t key);

    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetKindLabel() const { return m_pKind; }
    CUITextView* GetDescription() const { return m_pDescription; }
    CUIControl* GetRequirementPanel() const { return m_pPanel; }
    CUILabel* GetRequirementLabel() const { return m_pRequirement; }
    CUINumberLabel* GetNumber(int i) const { return i == 0 ? m_pFirstNumber : i == 1 ? m_pSecondNumber : nullptr; }

private:
    void BuildRequirementPanel();
    void PlacePanel();

    CUILabel* m_pName = nullptr;
    CUILabel* m_pKind = nullptr;
    CUITextView* m_pDescription = nullptr;
    CUIControl* m_pPanel = nullptr;
    CUILabel* m_pRequirement = nullptr;
    CUINumberLabel* m_pFirstNumber = nullptr;
    CUINumberLabel* m_pSecondNumber = nullptr;
};

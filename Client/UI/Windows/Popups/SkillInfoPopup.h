#pragma once
// The popup of kind 5: a skill's icon, name, remaining time and description, for the skill or
// effect under the mouse. While it is shown for an effect cell it follows the cell's remaining
// time every frame, and hides itself when the time runs out.
#include "Client/UI/UIPanel.h"

#include <cstdint>

class CSkillRecord;
class CUIImageButton;
class CUILabel;
class CUITextView;

class CSkillInfoPopup : public CUIPanel {
public:
    static constexpr int kPopupKind = 5;
    static constexpr float kMinWidth = 150.0f;
    static constexpr int kMaxNameChars = 48;
    // The remaining time that stands for "no time".
    static constexpr int32_t kNoTime = 0xFFFF;
    // Text table 3: captions and the two time formats (seconds, minutes); text table 1: units.
    static constexpr int kTimeCaptionText = 133;
    static constexpr int kDescriptionCaptionText = 134;
    static constexpr int kSecondsText = 566;
    static constexpr int kMinutesText = 567;
    static constexpr int kSecondsUnitText1 = 137;
    static constexpr int kMinutesUnitText1 = 138;
    static constexpr uint32_t kCaptionColour = 0xFFFFDB83u;

    CSkillInfoPopup();

    // Creates the controls; 0 when the description's scroll bar cannot be made.
    int Build();
    // Shows a skill with a remaining time (0: none); 0 when the skill book has no such skill.
    int Fill(int32_t skillId, int32_t time);
    void UpdateState() override;

    int32_t GetSkillId() const { return m_nSkillId; }
    int32_t GetTime() const { return m_nTime; }
    CUIImageButton* GetIcon() const { return m_pIcon; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetTimeCaption() const { return m_pTimeCaption; }
    CUILabel* GetTimeLabel() const { return m_pTime; }
    CUITextView* GetDescription() const { return m_pDescription; }

private:
    void ShowTimeRow(bool shown);
    void ShowTime(int32_t value);
    void Resize();

    int32_t m_nSkillId = 0;
    int32_t m_nTime = 0;
    CUIImageButton* m_pIcon = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pTimeCaption = nullptr;
    CUILabel* m_pTime = nullptr;
    CUILabel* m_pDescriptionCaption = nullptr;
    CUITextView* m_pDescription = nullptr;
};

// Text column 2 of the skill's text row; null when the record has no valid text row. The text
// stays valid until the next call.
const wchar_t* GetSkillDescription(const CSkillRecord* record);

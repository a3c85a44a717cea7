#pragma once
// The name panel of the make panel (window 0x40024): family and given name and the birth date of
// the new character. OK checks the name (both parts, no spaces, at most eight characters in all)
// and the date before it stores them on the make actor; the family part can be typed only for the
// account's first character, otherwise it is the account's family name.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEditBox;
class CUILabel;
class CUINumberEditBox;
class CUITextButton;

class CNamePanel : public CUIWindow {
public:
    static constexpr int32_t kMaxPartChars = 7;
    static constexpr int32_t kMaxNameChars = 8;
    // Message texts of table 2.
    static constexpr int32_t kTextMissing = 51;
    static constexpr int32_t kTextSpace = 33;
    static constexpr int32_t kTextTooLong = 34;
    static constexpr int32_t kTextNoDate = 89;
    static constexpr float kWidth = 274.0f;
    static constexpr float kHeight = 184.0f;

    CNamePanel();

    // familyEditable: the account has no character yet, so the family part is typed.
    bool Build(bool familyEditable);
    void Show() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // The number of days of month 1 to 12; 31 for any other value (an empty or wrong month).
    static int32_t DaysInMonth(int32_t month);
    // True when the text holds a blank or an ideographic space.
    static bool HasWideSpace(const wchar_t* text);
    // The message text (table 2) the name parts are refused with, 0 when they are accepted.
    static int32_t CheckName(const wchar_t* family, const wchar_t* given);

    CUIEditBox* GetFamilyEdit() const { return m_pFamilyEdit; }
    CUILabel* GetFamilyLabel() const { return m_pFamilyLabel; }
    CUIEditBox* GetGivenEdit() const { return m_pGivenEdit; }
    CUINumberEditBox* GetMonthEdit() const { return m_pMonth; }
    CUINumberEditBox* GetDayEdit() const { return m_pDay; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    void OnOk();
    void LimitDay(int32_t month);
    void TellMakePanel();
    const wchar_t* FamilyText() const;

    CUIEditBox* m_pFamilyEdit = nullptr;
    CUILabel* m_pFamilyLabel = nullptr;
    CUIEditBox* m_pGivenEdit = nullptr;
    CUINumberEditBox* m_pMonth = nullptr;
    CUINumberEditBox* m_pDay = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};

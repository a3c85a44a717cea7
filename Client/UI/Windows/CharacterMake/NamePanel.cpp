/*
 * Edits the name and birth date of the new character and hands them to the make source. Build
 * creates an inner box with labels and edits, Show loads the present values from the source, and
 * OnOk checks the input, stores it, tells the make panel and hides the window. A change of month
 * comes back as a command that adjusts the range of the day field. The edits sit in the inner box
 * but have this window as listener and tab order owner, so their notices are handled here.
 */
#include "Client/UI/Windows/CharacterMake/NamePanel.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"

#include <cwchar>
#include <new>

namespace {

constexpr int kHeaderImage = 1810;
constexpr int kBoxSkin = 127;
constexpr int32_t kOkText = 0;        // table 1
constexpr int32_t kCancelText = 428;  // table 1
constexpr int kEditChangedSlot = 5;
constexpr float kLabelSize = 14.0f;
constexpr int32_t kNameUnits = 25;

// The panel has no field for a year, so February counts 28 days and the 29th is outside its range.
const int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct S_LABEL_ROW {
    int32_t text;  // table 2
    float x;
    float y;
};
const S_LABEL_ROW kLabels[] = {{30, 12.0f, 12.0f}, {31, 12.0f, 44.0f}, {43, 12.0f, 76.0f}, {44, 138.0f, 76.0f},
                               {45, 212.0f, 76.0f}};

// Two windows take part: the box is the parent and sets the origin of the coordinates, while the
// owner listens to the edit and holds it in its tab order. The caller still has to call Create or
// CreateNumber on the result, which is null when memory runs out.
template <class T>
T* AddEdit(CUIWindow& box, CUIWindow& owner, float x, float y, float w)
{
    auto* edit = new (std::nothrow) T();
    if (edit == nullptr)
        return nullptr;
    box.AddChild(edit);
    edit->SetPosition(CUIPoint(x, y));
    edit->SetSize(CUIPoint(w, 22.0f));
    edit->SetListener(&owner);
    owner.AddToTabOrder(edit);
    edit->Show();
    return edit;
}

} // namespace

CNamePanel::CNamePanel() : CUIWindow(kTaskNamePanel)
{
    AddStyle(UI_STYLE_NO_HISTORY);
}

int32_t CNamePanel::DaysInMonth(int32_t month)
{
    if (month < 1 || month > 12)
        return 31;
    return kMonthDays[month - 1];
}

// A null text counts as having no space.
bool CNamePanel::HasWideSpace(const wchar_t* text)
{
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p)
        if (*p == L' ' || *p == 0x3000)
            return true;
    return false;
}

// The first failing check decides the message: missing part, then space, then length. The length
// limit is for both parts together, so 7 and 1 characters pass while 4 and 5 are refused, although
// each part alone would fit its edit box.
int32_t CNamePanel::CheckName(const wchar_t* family, const wchar_t* given)
{
    if (family == nullptr || given == nullptr || family[0] == 0 || given[0] == 0)
        return kTextMissing;
    if (HasWideSpace(family) || HasWideSpace(given))
        return kTextSpace;
    if (std::wcslen(family) + std::wcslen(given) > static_cast<size_t>(kMaxNameChars))
        return kTextTooLong;
    return 0;
}

bool CNamePanel::Build(bool familyEditable)
{
    pregame::DressWindow(this, kHeaderImage);
    SetSize(CUIPoint(kWidth, kHeight));

    auto* box = new (std::nothrow) CUIWindow(kTaskNameInnerBox);
    if (box == nullptr)
        return false;
    AddChild(box);
    box->SetPosition(CUIPoint(14.0f, 40.0f));
    box->SetSize(CUIPoint(246.0f, 102.0f));
    box->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kBoxSkin));
    box->AddStyle(UI_STYLE_NO_ACTIVATE);
    box->RemoveStyle(UI_STYLE_TAB_STOP);
    box->Show();
    for (const S_LABEL_ROW& row : kLabels)
        if (pregame::AddCaption(box, pregame::Text2(row.text), row.x, row.y, kLabelSize, pregame::kCaptionColour) ==
            nullptr)
            return false;

    // Either the edit or the label is made, and the other pointer stays null. Show and FamilyText
    // test the pointers to find out which one exists.
    if (familyEditable) {
        m_pFamilyEdit = AddEdit<CUIEditBox>(*box, *this, 96.0f, 8.0f, 138.0f);
        if (m_pFamilyEdit == nullptr || !m_pFamilyEdit->Create(kMaxPartChars))
            return false;
    } else {
        m_pFamilyLabel = pregame::AddCaption(box, L"", 104.0f, 12.0f, kLabelSize, 0xFFFFFFFFu);
        if (m_pFamilyLabel == nullptr)
            return false;
    }
    m_pGivenEdit = AddEdit<CUIEditBox>(*box, *this, 96.0f, 40.0f, 138.0f);
    if (m_pGivenEdit == nullptr || !m_pGivenEdit->Create(kMaxPartChars))
        return false;
    m_pMonth = AddEdit<CUINumberEditBox>(*box, *this, 96.0f, 72.0f, 38.0f);
    if (m_pMonth == nullptr || !m_pMonth->CreateNumber(2))
        return false;
    // The notice bit is added to the mode bits already set. Together with the command set below it
    // makes a changed month arrive in HandleMessage, which then adjusts the day range.
    m_pMonth->SetMode(static_cast<uint8_t>(m_pMonth->GetMode() | UI_EDIT_CHANGE_NOTICES));
    m_pMonth->SetRange(1, 12);
    m_pMonth->SetNotifyCommand(kEditChangedSlot, MAKE_CMD_MONTH_CHANGED);
    m_pDay = AddEdit<CUINumberEditBox>(*box, *this, 170.0f, 72.0f, 38.0f);
    if (m_pDay == nullptr || !m_pDay->CreateNumber(2))
        return false;
    m_pDay->SetRange(1, DaysInMonth(m_pMonth->GetInt()));

    m_pOk = pregame::AddButton(this, pregame::Text1(kOkText), kWidth - 159.0f, kHeight - 36.0f, 68.0f, 24.0f,
                               MAKE_CMD_NAME_CLOSED);
    if (m_pOk == nullptr)
        return false;
    // Cancel sends the hide event instead of a command of its own; HandleMessage tells the make
    // panel about it before the base class gets it.
    m_pCancel = pregame::AddButton(this, pregame::Text1(kCancelText), kWidth - 87.0f, kHeight - 36.0f, 68.0f, 24.0f,
                                   UI_EVENT_HIDE);
    return m_pCancel != nullptr;
}

// Reads whichever family control Build made, so OnOk puts a fixed family name through the same
// checks as a typed one.
const wchar_t* CNamePanel::FamilyText() const
{
    if (m_pFamilyEdit != nullptr)
        return m_pFamilyEdit->GetEditText();
    if (m_pFamilyLabel != nullptr)
        return m_pFamilyLabel->GetText();
    return L"";
}

void CNamePanel::Show()
{
    CUIWindow::Show();
    ICharacterMakeSource& source = GetCharacterMakeSource();
    wchar_t text[kNameUnits] = {};
    source.GetFamilyName(text, kNameUnits);
    if (m_pFamilyEdit != nullptr)
        m_pFamilyEdit->SetEditText(text);
    if (m_pFamilyLabel != nullptr) {
        m_pFamilyLabel->SetText(text);
        m_pFamilyLabel->FitToText();
    }
    // The buffer is used twice; clearing it keeps the family name from appearing as the given name
    // if the source writes nothing.
    text[0] = 0;
    source.GetGivenName(text, kNameUnits);
    if (m_pGivenEdit != nullptr)
        m_pGivenEdit->SetEditText(text);
    if (m_pMonth != nullptr)
        m_pMonth->SetInt(source.GetBirthMonth());
    if (m_pDay != nullptr)
        m_pDay->SetInt(source.GetBirthDay());
    // Fits the day range to the month just loaded, for example 1 to 30 for month 4.
    if (m_pMonth != nullptr)
        LimitDay(m_pMonth->GetInt());
}

void CNamePanel::LimitDay(int32_t month)
{
    if (m_pDay != nullptr)
        m_pDay->SetRange(1, DaysInMonth(month));
}

// OK and Cancel both end in this message, and it carries no parameter that tells them apart. The
// same command has a second use: the OK button sends it to this window to start OnOk.
void CNamePanel::TellMakePanel()
{
    S_TASK_MESSAGE msg(kTaskMakePanel, TASK_KIND_DATA, MAKE_CMD_NAME_CLOSED);
    SendTaskMessage(msg);
}

void CNamePanel::OnOk()
{
    const wchar_t* family = FamilyText();
    const wchar_t* given = m_pGivenEdit != nullptr ? m_pGivenEdit->GetEditText() : L"";
    const int32_t refused = CheckName(family, given);
    // A refused name ends here with nothing stored and the panel still open, so the player can
    // correct it.
    if (refused != 0) {
        ShowMessageBox(pregame::Text2(refused), -1, 255);
        return;
    }
    ICharacterMakeSource& source = GetCharacterMakeSource();
    source.SetName(family, given);
    if (m_pMonth != nullptr && m_pDay != nullptr) {
        const int32_t month = m_pMonth->GetInt();
        const int32_t day = m_pDay->GetInt();
        // Zero lies outside both ranges, which start at 1, and is treated as a date not filled in.
        // The panel stays open.
        if (month == 0 || day == 0) {
            ShowMessageBox(pregame::Text2(kTextNoDate), -1, 255);
            return;
        }
        source.SetBirthMonth(month);
        source.SetBirthDay(day);
    }
    TellMakePanel();
    Hide();
}

int CNamePanel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case MAKE_CMD_NAME_CLOSED:
            OnOk();
            return 1;
        case MAKE_CMD_MONTH_CHANGED:
            if (m_pMonth != nullptr)
                LimitDay(m_pMonth->GetInt());
            return 1;
        case UI_EVENT_HIDE:
            TellMakePanel();
            // Leaves the switch rather than returning, so that the base class also handles the
            // hide event.
            break;
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}

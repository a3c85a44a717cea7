/*
 * Lays out the window's children in Build, then fills them from the relation source in separate
 * refreshes for the counts, the declaration line and the status. Toggle shows or hides the window
 * and reports that to the controller, while SetDialogState opens or closes the text input or the
 * declaration window. Opening either one disables all the buttons, and closing it runs the
 * declaration and status refreshes, which work out each button's state again. Build has to run
 * first; a child that could not be created stays null and is skipped.
 */
#include "Client/UI/Windows/ClanRelation/ClanRelationWindow.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationControllerSource.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationInputWindow.h"

#include <new>
#include <string>

namespace {

constexpr int kTextUnits = 256;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Texts of text table 3 and the status list.
enum : int32_t {
    T_COUNT = 666,
    T_DECLARE_BUTTON = 672,
    T_ANSWER_BUTTON = 330,
    T_REFUSE_BUTTON = 673,
    T_STATUS_LIST = 730,
    T_CAPTION_OWN = 825,
    T_CAPTION_OTHER = 826,
    T_BUTTON_OWN = 827,
    T_BUTTON_OTHER = 828,
    T_NO_CLAN = 588,
};
// Text 1 of text table 1: the second action button's caption outside a relation of kind 1.
constexpr int32_t kSecondCaption = 1;

// Lets a lookup that may come back null be passed straight on as text.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

template <class T>
T* AddControl(CUIWindow& owner, float x, float y, float w, float h)
{
    // Returns null when memory runs out, so whoever uses the member pointers has to allow for
    // null. The control becomes a child before it is placed and shown.
    auto* control = new (std::nothrow) T();
    if (control == nullptr)
        return nullptr;
    owner.AddChild(control);
    control->SetPosition(CUIPoint(x, y));
    control->SetSize(CUIPoint(w, h));
    control->Show();
    return control;
}

// Also shows the label, because an earlier refresh may have hidden it.
void ShowText(CUILabel* label, const wchar_t* text)
{
    if (label == nullptr)
        return;
    label->SetText(OrEmpty(text));
    label->Show();
}

void HideControl(CUIElement* control)
{
    if (control != nullptr)
        control->Hide();
}

// Callers that depend on a check pass its failure, as in CheckTarget(0) != 1, so an answer of 1 is
// what enables the control.
void Disable(CUIElement* control, bool disabled = true)
{
    if (control != nullptr)
        control->SetDisabled(disabled);
}

void Caption(CUITextButton* button, const wchar_t* text)
{
    if (button != nullptr)
        button->SetCaption(OrEmpty(text));
}

CTableRowRef FindByteRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    // The lookup is given an array of one key, so a table with another number of key columns is
    // turned away. Callers test IsValid before reading a cell.
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    const int32_t keys[1] = {key};
    return table->FindRow(keys);
}

// Two texts of at most `chars` characters each, joined, into out (capacity units), terminated.
void JoinTexts(wchar_t* out, size_t capacity, const std::wstring& first, const std::wstring& second, int chars)
{
    // The test n + 1 < capacity keeps a unit for the terminator, so capacity must be at least 1.
    // With chars 7 and capacity 15, texts of 9 and 3 characters give 7 + 3 = 10 and the terminator
    // lands in out[10].
    size_t n = 0;
    for (const std::wstring* part : {&first, &second})
        for (int i = 0; i < chars && static_cast<size_t>(i) < part->size() && n + 1 < capacity; ++i)
            out[n++] = (*part)[static_cast<size_t>(i)];
    out[n] = 0;
}

} // namespace

CClanRelationWindow::CClanRelationWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CClanRelationWindow::Build()
{
    SetSize(CUIPoint(300.0f, 280.0f));
    for (int n = 0; n < kCounts; ++n)
        m_apCounts[n] = AddControl<CUILabel>(*this, 10.0f + 70.0f * static_cast<float>(n), 30.0f, 66.0f, 16.0f);
    m_pCaption = AddControl<CUILabel>(*this, 10.0f, 56.0f, 120.0f, 16.0f);
    m_pName = AddControl<CUILabel>(*this, 130.0f, 56.0f, 160.0f, 16.0f);
    m_pDeclare = AddControl<CUITextButton>(*this, 10.0f, 78.0f, 90.0f, 22.0f);
    m_pDeclareSecond = AddControl<CUITextButton>(*this, 106.0f, 78.0f, 90.0f, 22.0f);
    m_pStatus = AddControl<CUILabel>(*this, 10.0f, 112.0f, 280.0f, 16.0f);
    m_pEmblem = AddControl<CUIImage>(*this, 10.0f, 136.0f, 32.0f, 32.0f);
    m_pEmblemText = AddControl<CUILabel>(*this, 48.0f, 136.0f, 120.0f, 16.0f);
    m_pOtherClan = AddControl<CUILabel>(*this, 48.0f, 154.0f, 160.0f, 16.0f);
    m_pNumber = AddControl<CUINumberLabel>(*this, 10.0f, 178.0f, 80.0f, 16.0f);
    m_pUnsigned = AddControl<CUINumberLabel>(*this, 100.0f, 178.0f, 80.0f, 16.0f);
    m_pState = AddControl<CUILabel>(*this, 190.0f, 178.0f, 100.0f, 16.0f);
    for (int n = 0; n < 3; ++n)
        m_apActions[n] = AddControl<CUITextButton>(*this, 10.0f + 96.0f * static_cast<float>(n), 240.0f, 90.0f, 22.0f);
    // The sub-window takes the id after this window's own, and stays hidden until SetDialogState
    // opens it.
    m_pInput = new (std::nothrow) CClanRelationInputWindow(GetClassCode(), GetId() + 1);
    if (m_pInput != nullptr) {
        AddChild(m_pInput);
        m_pInput->Build();
        m_pInput->Hide();
    }
}

// ---------------------------------------------------------------- the controller

CClanRelationController* CClanRelationWindow::Controller()
{
    // Looked up on each call and not kept, so a controller that comes or goes is noticed; the
    // result is null when none is registered or it has another type.
    return dynamic_cast<CClanRelationController*>(g_UIControllerManager.GetController(CClanRelationController::kId));
}

int32_t CClanRelationWindow::NotifyPending()
{
    CClanRelationController* controller = Controller();
    return controller ? controller->IsWindowShown() : 0;
}

void CClanRelationWindow::ControllerNotify(int32_t n)
{
    if (CClanRelationController* controller = Controller())
        controller->Notify(CClanRelationController::Binding(n), 1);
}

bool CClanRelationWindow::IsInputShown() const
{
    return m_pInput != nullptr && m_pInput->IsVisible();
}

// Only switches buttons off; ShowDeclaration and ShowStatus are what switch them on again.
void CClanRelationWindow::DisableButtons()
{
    Disable(m_pDeclare);
    Disable(m_pDeclareSecond);
    for (CUITextButton* action : m_apActions)
        Disable(action);
}

// ---------------------------------------------------------------- refreshes

void CClanRelationWindow::ShowCounts()
{
    const IClanRelationControllerSource& source = GetClanRelationControllerSource();
    for (int n = 0; n < kCounts; ++n) {
        CUILabel* label = m_apCounts[n];
        if (label == nullptr)
            continue;
        if (!source.HasClan()) {
            label->Hide();
            continue;
        }
        wchar_t text[kTextUnits] = {};
        FormatText(text, OrEmpty(GetText3(T_COUNT)), source.GetCount(n));
        ShowText(label, text);
    }
}

void CClanRelationWindow::ShowDeclaration()
{
    const IClanRelationControllerSource& source = GetClanRelationControllerSource();
    if (!source.HasClan()) {
        HideControl(m_pCaption);
        HideControl(m_pName);
        Disable(m_pDeclare);
        Disable(m_pDeclareSecond);
        return;
    }
    // A text flag of 0 picks the own captions, the grey text and, further down, a disabled second
    // button.
    const bool own = source.GetTextFlag() == 0;
    ShowText(m_pCaption, GetText3(own ? T_CAPTION_OWN : T_CAPTION_OTHER));
    Caption(m_pDeclare, GetText3(own ? T_BUTTON_OWN : T_BUTTON_OTHER));
    if (m_pName != nullptr)
        m_pName->SetTextColour(CColor32::FromArgb(own ? kGrey : kWhite));
    ShowText(m_pName, source.GetText());

    const int32_t kind = source.GetState();
    if (kind >= 0 && kind <= 2) {
        // For kinds 0 to 2 the first button needs CheckAny to answer 1, and the second needs a
        // non-zero text flag as well. With an answer of 1 and a flag of 0 the first is enabled and
        // the second disabled.
        const bool refused = source.CheckAny() != 1;
        Disable(m_pDeclare, refused);
        Disable(m_pDeclareSecond, refused || own);
    } else {
        Disable(m_pDeclare);
        Disable(m_pDeclareSecond);
    }
    // Runs last so that an open dialog overrides whatever the checks above allowed.
    if (IsInputShown() || NotifyPending() != 0) {
        Disable(m_pDeclare);
        Disable(m_pDeclareSecond);
    }
}

void CClanRelationWindow::ShowStatus()
{
    const IClanRelationControllerSource& source = GetClanRelationControllerSource();
    CUIElement* details[] = {m_pEmblem, m_pEmblemText, m_pOtherClan, m_pNumber, m_pUnsigned, m_pState};
    if (!source.HasClan()) {
        for (CUIElement* c : details)
            HideControl(c);
        Disable(m_apActions[2]);
        Caption(m_apActions[0], GetText3(T_DECLARE_BUTTON));
        Disable(m_apActions[0]);
        Caption(m_apActions[1], GetText1(kSecondCaption));
        Disable(m_apActions[1]);
        if (NotifyPending() != 0)
            ControllerNotify(CClanRelationController::B_CLOSE_DECLARE_WINDOW);
        return;
    }
    const int32_t kind = source.GetState();
    if (kind == 0) {
        ShowText(m_pStatus, GetListText3(T_STATUS_LIST, 0));
        for (CUIElement* c : details)
            HideControl(c);
        Disable(m_apActions[2]);
        Caption(m_apActions[0], GetText3(T_DECLARE_BUTTON));
        // Kind 0 leaves one possible action: the first button, if CheckTarget(0) answers 1.
        Disable(m_apActions[0], source.CheckTarget(0) != 1);
        Caption(m_apActions[1], GetText1(kSecondCaption));
        Disable(m_apActions[1]);
    } else {
        ShowText(m_pOtherClan, source.GetTargetClanName());
        if (m_pEmblem != nullptr) {
            // Cleared and hidden first, so a missing row or a value out of range cannot leave the
            // previous emblem showing.
            S_UI_IMAGE none = {};
            none.nTextureId = -1;
            m_pEmblem->SetImage(none);
            m_pEmblem->Hide();
            const CTableRowRef row = FindByteRow(kEmblemTable, source.GetEmblemKey());
            // Only 26 emblem images follow image 1944: any other value leaves the emblem hidden.
            const uint32_t value = row.IsValid() ? static_cast<uint32_t>(row.GetInt(0)) : kLastEmblemValue + 1;
            // A missing row gives 26 and a negative cell becomes a huge unsigned number, so both
            // fail this test. A value of 3 gives image 1944 + 3 = 1947.
            if (value <= kLastEmblemValue) {
                m_pEmblem->SetImageById(kFirstEmblemImage + static_cast<int32_t>(value));
                m_pEmblem->Show();
            }
        }
        if (m_pEmblemText != nullptr) {
            const CTableRowRef row = FindByteRow(kEmblemTextTable, source.GetEmblemKey());
            if (row.IsValid()) {
                wchar_t text[2 * kEmblemTextChars + 1] = {};
                JoinTexts(text, 2 * kEmblemTextChars + 1, row.GetText(0), row.GetText(1), kEmblemTextChars);
                ShowText(m_pEmblemText, text);
            } else {
                m_pEmblemText->Hide();
            }
        }
        if (m_pNumber != nullptr) {
            // A number of 0 hides the label instead of showing a zero.
            if (source.GetNumber() != 0) {
                m_pNumber->SetValue(source.GetNumber());
                m_pNumber->Show();
            } else {
                m_pNumber->Hide();
            }
        }
        if (m_pState != nullptr) {
            const CTableRowRef row = FindByteRow(kStateTable, source.GetStateKey());
            if (row.IsValid())
                ShowText(m_pState, row.GetText(0).c_str());
            else
                m_pState->Hide();
        }
        if (m_pUnsigned != nullptr) {
            if (source.GetUnsignedNumber() != 0) {
                m_pUnsigned->SetUnsignedValue(source.GetUnsignedNumber());
                m_pUnsigned->Show();
            } else {
                m_pUnsigned->Hide();
            }
        }
        // Enabled for every kind but 0, unless the dialog test at the end disables it again.
        Disable(m_apActions[2], false);
        ShowText(m_pStatus, GetListText3(T_STATUS_LIST, kind));
        // Kind 1 is answered or refused, and each of the two buttons has its own check. Kind 2 can
        // enable only the second of them, and other kinds neither.
        if (kind == 1) {
            Caption(m_apActions[0], GetText3(T_ANSWER_BUTTON));
            Disable(m_apActions[0], source.CheckKind1A() != 1);
            Caption(m_apActions[1], GetText3(T_REFUSE_BUTTON));
            Disable(m_apActions[1], source.CheckKind1B() != 1);
        } else if (kind == 2) {
            Caption(m_apActions[0], GetText3(T_DECLARE_BUTTON));
            Disable(m_apActions[0]);
            Caption(m_apActions[1], GetText1(kSecondCaption));
            Disable(m_apActions[1], source.CheckKind2() != 1);
        } else {
            Disable(m_apActions[0]);
            Disable(m_apActions[1]);
        }
    }
    // Read once, before the close request below, so the refresh that asks for closing still
    // disables the action buttons; a later refresh can enable them.
    const int32_t pending = NotifyPending();
    if (source.CheckTarget(0) != 1 && pending != 0)
        ControllerNotify(CClanRelationController::B_CLOSE_DECLARE_WINDOW);
    if (IsInputShown() || pending != 0)
        for (CUITextButton* action : m_apActions)
            Disable(action);
}

void CClanRelationWindow::SetDialogState(int open, int which)
{
    if (open) {
        if (!IsVisible())
            return;
        if (which) {
            if (NotifyPending() != 0)
                return;
            ControllerNotify(CClanRelationController::B_DECLARE_WINDOW);
        } else {
            if (m_pInput == nullptr || IsInputShown())
                return;
            m_pInput->Open();
            const CUIPoint size = GetSize();
            const CUIPoint inputSize = m_pInput->GetSize();
            // Centres the input in this window: 180 by 40 pixels inside 300 by 280 gives (60,
            // 120).
            m_pInput->SetPosition(CUIPoint(0.5f * (size.GetPixelX() - inputSize.GetPixelX()),
                                           0.5f * (size.GetPixelY() - inputSize.GetPixelY())));
        }
        // Reached only when a dialog was really asked for; the early returns above leave the
        // buttons as they were.
        DisableButtons();
        return;
    }
    if (which) {
        if (IsVisible() && NotifyPending() != 0)
            ControllerNotify(CClanRelationController::B_CLOSE_DECLARE_WINDOW);
    } else if (IsVisible() && IsInputShown()) {
        m_pInput->Hide();
    }
    // Refreshed after the hiding, because both test whether a dialog is still up and would
    // otherwise keep the buttons disabled.
    ShowDeclaration();
    ShowStatus();
}

void CClanRelationWindow::Toggle()
{
    // May be null; the window then still shows and hides, but nobody is told.
    CClanRelationController* controller = Controller();
    // Hidden rather than closed: a closed window is destroyed, and nothing makes it again.
    if (IsVisible()) {
        Hide();
        if (controller)
            controller->SetWindowOpen(0);
        return;
    }
    // Checked only when opening, so a window already shown can still be hidden after the clan is
    // gone.
    if (!GetClanRelationControllerSource().HasClan()) {
        ShowError(OrEmpty(GetText3(T_NO_CLAN)), 1, false);
        return;
    }
    Show();
    if (NotifyPending() != 0 && NotifyPending() != 0)
        ControllerNotify(CClanRelationController::B_CLOSE_DECLARE_WINDOW);
    ShowDeclaration();
    ShowStatus();
    // An input left open from before is closed here. This has to follow Show, since SetDialogState
    // hides the input only while this window is visible, and it refreshes again so the buttons can
    // come back.
    if (m_pInput != nullptr && !m_pInput->IsHidden())
        SetDialogState(0, 0);
    if (controller) {
        controller->Open();
        controller->SetWindowOpen(1);
    }
}

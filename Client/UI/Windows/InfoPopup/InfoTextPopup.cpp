/*
 * Builds an input prompt: the source's text, a title bar, an edit box and an OK/Cancel pair. Both
 * kinds share one Build; Fill passes it the measures and command ids, and the virtual CreateEdit
 * and GetAnswer supply the kind of box and the form of the answer. The edit box reports changes
 * back to the popup, which enables or disables OK, and the OK command goes on to the hub with the
 * answer attached. Reset forgets the controls.
 */
#include "Client/UI/Windows/InfoPopup/InfoTextPopup.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr int kEditSkin = 83;
constexpr int kOkText = 272;
constexpr int kEditChangedNotify = 5;

constexpr int32_t kTextChanged = 0x40014;
constexpr int32_t kTextOk = 0x40015;
constexpr int32_t kNumberChanged = 0x40016;
constexpr int32_t kNumberOk = 0x40017;

} // namespace

CUIEditBox* CInfoTextPopup::CreateEdit()
{
    CUIEditBox* edit = new (std::nothrow) CUIEditBox();
    if (edit != nullptr)
        edit->Create(kMaxLength);
    return edit;
}

// The word carries the address of the edit box's text, not a copy, so the receiver has to read it
// while the box still exists.
TaskPayloadWord CInfoTextPopup::GetAnswer() const
{
    return m_pEdit != nullptr ? reinterpret_cast<TaskPayloadWord>(m_pEdit->GetEditText()) : 0;
}

bool CInfoTextPopup::Build(IInfoPopupSource& source, const S_LAYOUT& layout)
{
    BeginLayout();
    const std::wstring prompt = CopyPromptText(source.GetPromptText());
    // The wider of prompt and layout wins: a prompt block of 320 asks for 380 and beats 354, a
    // block of 200 asks for 260 and does not.
    const int width = WindowWidth(std::max(60 + PromptBlock(prompt.c_str()), layout.nWidth));
    if (!AddPromptView(prompt.c_str(), width, 14.0f, 14.0f, false))
        return false;
    const float barY = PromptBottom() + 6.0f;
    if (!AddTitleBar(GetText3(layout.nTitleText), width, 12.0f, barY))
        return false;
    // Rows are stacked from the prompt's bottom: a bottom at 50 puts the bar at 56, the edit box
    // at 82, the buttons at 110 and the window's end at 148.
    const float editY = barY + 22.0f + 4.0f;
    m_pEdit = CreateEdit();
    if (m_pEdit == nullptr)
        return false;
    AddChild(m_pEdit);
    AddToTabOrder(m_pEdit);
    m_pEdit->SetSize(CUIPoint(layout.fEditWidth, 22.0f));
    m_pEdit->SetPosition(CUIPoint(layout.fEditX, editY));
    m_pEdit->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kEditSkin));
    // The notice bit is added to the current mode, so bits set when the box was created survive.
    m_pEdit->SetMode(static_cast<uint8_t>(m_pEdit->GetMode() | UI_EDIT_CHANGE_NOTICES));
    m_pEdit->SetNotifyCommand(kEditChangedNotify, layout.nChanged);
    m_pEdit->SetListener(this);
    m_pEdit->Show();
    const float buttonY = editY + 22.0f + 6.0f;
    // Cancel starts 100 to the right of OK, which leaves 96 for it. A width of 354 puts OK at 79
    // and Cancel at 179.
    const float okX = float((width - 196) / 2);
    m_pOk = AddButton(GetText1(kOkText), okX, buttonY, layout.nOk, this);
    m_pCancel = AddCancelButton(okX + 100.0f, buttonY);
    if (m_pOk == nullptr || m_pCancel == nullptr)
        return false;
    FinishLayout(width, buttonY + 24.0f + 14.0f);
    return true;
}

bool CInfoTextPopup::Fill(IInfoPopupSource& source)
{
    // The edit row (296 + 58) always decides the width.
    return Build(source, {817, 354, 30.0f, 296.0f, kTextChanged, kTextOk});
}

// Deletes nothing. Afterwards GetAnswer gives 0 and PrintRects prints nothing.
void CInfoTextPopup::Reset()
{
    m_pEdit = nullptr;
    m_pOk = nullptr;
    m_pCancel = nullptr;
}

void CInfoTextPopup::PrintRects() const
{
    if (m_pEdit != nullptr)
        PrintMenuRect(dynamic_cast<CUINumberEditBox*>(m_pEdit) != nullptr ? "info-prompt-number" : "info-prompt-text",
                      m_pEdit);
    if (m_pOk != nullptr)
        PrintMenuRect("info-prompt-ok", m_pOk);
    if (m_pCancel != nullptr)
        PrintMenuRect("info-prompt-cancel", m_pCancel);
}

int CInfoTextPopup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        if (msg.nSubId == kTextChanged) {
            if (m_pOk != nullptr && m_pEdit != nullptr)
                m_pOk->SetDisabled(*m_pEdit->GetEditText() == 0);
            return 1;
        }
        if (msg.nSubId == kTextOk) {
            HandToHub(msg, GetAnswer());
            return 1;
        }
    }
    return CInfoPopupContent::HandleMessage(msg);
}

CUIEditBox* CInfoNumberPopup::CreateEdit()
{
    CUINumberEditBox* edit = new (std::nothrow) CUINumberEditBox();
    if (edit != nullptr)
        edit->CreateNumber(kMaxLength);
    return edit;
}

// Here the word is the number itself, so it stays valid after the edit box is gone.
TaskPayloadWord CInfoNumberPopup::GetAnswer() const
{
    return m_pEdit != nullptr ? m_pEdit->GetInt() : 0;
}

bool CInfoNumberPopup::Fill(IInfoPopupSource& source)
{
    // The edit row (110 + 58) is always narrower than 228.
    return Build(source, {818, 228, 16.0f, 110.0f, kNumberChanged, kNumberOk});
}

int CInfoNumberPopup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        if (msg.nSubId == kNumberChanged) {
            if (m_pOk != nullptr && m_pEdit != nullptr)
                m_pOk->SetDisabled(*m_pEdit->GetEditText() == 0);
            return 1;
        }
        if (msg.nSubId == kNumberOk) {
            HandToHub(msg, GetAnswer());
            return 1;
        }
    }
    // Skips the text popup's handler, so its two command ids have no effect here.
    return CInfoPopupContent::HandleMessage(msg);
}

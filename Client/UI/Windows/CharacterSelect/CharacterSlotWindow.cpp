/*
 * Shows the account's three slots as a radio group with name labels, and four command buttons
 * under it. Build makes the controls once; RefreshSlots then reads the names from the preview
 * source and picks the slot to select. Checked slots and button clicks go directly to the listener
 * given to Build. The confirm key takes a detour: the group notifies this window, which decides
 * between entering and creating and passes the result to its parent. The listener calls
 * EnableButtons back to match the buttons to the chosen slot.
 */
#include "Client/UI/Windows/CharacterSelect/CharacterSlotWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Input/UIInputEvent.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectCommands.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <cwchar>
#include <new>

namespace {

constexpr int kActionConfirm = 45;
constexpr int kFrameSkin = 20;
constexpr int kInnerSkin = 127;
constexpr int kGroupSkin = 128;
constexpr int kSelectedSkin = 79;
constexpr int32_t kOkText = 0;      // table 1
constexpr int32_t kBackText = 229;  // table 1
constexpr int32_t kCreateText = 28; // table 2
constexpr int32_t kDeleteText = 29; // table 2

// Lets a missing table text show as an empty caption instead of handing a null pointer to the
// button.
const wchar_t* Text(const wchar_t* text)
{
    return text != nullptr ? text : L"";
}

} // namespace

int CSlotRadioGroup::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // The confirm key is taken before the radio group sees it and marked as handled; other input
    // keeps the group's normal behaviour.
    if (CUIInput::IsActionPressed(ev, kActionConfirm)) {
        FireNotify(kNotifyEnter);
        ev.uFlags |= uiinput::FLAG_HANDLED;
        return 1;
    }
    return CUIRadioGroup::OnKeyInput(ev);
}

CCharacterSlotWindow::CCharacterSlotWindow() : CUIWindow(kTaskClassWindow, kTaskMenuCharacterSelect.nId + 1) {}

// Makes one button of the column; only caption, height and command differ. The click goes to
// pListener, not to this window. Returns null when the allocation fails, which makes Build stop.
CUITextButton* CCharacterSlotWindow::AddButton(const wchar_t* caption, float y, int32_t command, CUIElement* pListener)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    AddChild(button);
    button->SetCaption(Text(caption));
    button->SetPosition(CUIPoint(24.0f, y));
    button->SetSize(CUIPoint(142.0f, 24.0f));
    button->SetListener(pListener);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command);
    button->AddStyle(UI_STYLE_TAB_STOP);
    AddToTabOrder(button);
    button->Show();
    return button;
}

bool CCharacterSlotWindow::Build(CUIElement* pListener)
{
    const IUIServices& screen = GetUIServices();
    // Relative to the screen, while the size is fixed: 1024 by 768 gives the corner (56, 128).
    SetPosition(CUIPoint(0.0546875f * float(screen.GetScreenWidth()), 0.16666667f * float(screen.GetScreenHeight())));
    SetSize(CUIPoint(192.0f, 292.0f));
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kFrameSkin));

    auto* inner = new (std::nothrow) CUIWindow(kTaskClassWindow, kTaskMenuCharacterSelect.nId + 2);
    if (inner == nullptr)
        return false;
    AddChild(inner);
    inner->SetPosition(CUIPoint(23.0f, 26.0f));
    inner->SetSize(CUIPoint(142.0f, 92.0f));
    inner->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kInnerSkin));
    // The inner window is only a frame, so it is kept out of activation, history and the tab
    // order; the group inside takes the focus.
    inner->AddStyle(UI_STYLE_NO_ACTIVATE | UI_STYLE_NO_HISTORY);
    inner->RemoveStyle(UI_STYLE_TAB_STOP);
    inner->Show();

    m_pGroup = new (std::nothrow) CSlotRadioGroup();
    if (m_pGroup == nullptr)
        return false;
    inner->AddChild(m_pGroup);
    m_pGroup->SetPosition(CUIPoint(0.0f, 0.0f));
    m_pGroup->SetSize(CUIPoint(142.0f, 92.0f));
    m_pGroup->AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    m_pGroup->SetFrameSkin(g_UIImageTable.GetFrameSkin(kGroupSkin));
    // The group reports to this window, unlike the buttons, because what confirm means depends on
    // whether the selected slot is filled.
    m_pGroup->SetListener(this);
    m_pGroup->SetNotifyCommand(CSlotRadioGroup::kNotifyEnter, SELECT_CMD_SLOT_ENTER);
    AddToTabOrder(m_pGroup);
    m_pGroup->Show();

    for (int i = 0; i < kSlotCount; ++i) {
        auto* button = new (std::nothrow) CUIRadioButton();
        if (button == nullptr)
            return false;
        m_pGroup->AddChild(button);
        // The button's index in the group is the slot number that GetSelectedSlot returns.
        m_pGroup->AddButton(button, i);
        // The button itself carries no text; the label made below shows the name on top of it.
        button->SetCaption(L"");
        // Rows are 28 apart: slot 2 starts at 4 + 56 = 60 and ends at 88, inside the group's
        // height of 92. Its label starts at 68.
        button->SetPosition(CUIPoint(4.0f, 4.0f + 28.0f * float(i)));
        button->SetSize(CUIPoint(132.0f, 28.0f));
        // Only the chosen slot is framed: the pressed state's skin, no default frame.
        const S_UI_FRAME_SKIN none = GetDefaultFrameSkin();
        button->SetStateSkins(none, none, g_UIImageTable.GetFrameSkin(kSelectedSkin), none);
        button->ClearFrameSkin();
        button->SetListener(pListener);
        button->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, SELECT_CMD_SLOT_CHOSEN);
        button->Show();
        m_apSlots[i] = button;

        auto* name = new (std::nothrow) CUILabel();
        if (name == nullptr)
            return false;
        m_pGroup->AddChild(name);
        name->SetPosition(CUIPoint(14.0f, 12.0f + 28.0f * float(i)));
        name->SetText(kEmptyName);
        name->FitToText();
        name->Show();
        m_apNames[i] = name;
    }

    m_pOk = AddButton(GetText1(kOkText), 126.0f, SELECT_CMD_OK, pListener);
    if (m_pOk == nullptr)
        return false;
    m_pCreate = AddButton(GetText2(kCreateText), 166.0f, SELECT_CMD_CREATE, pListener);
    if (m_pCreate == nullptr)
        return false;
    m_pDelete = AddButton(GetText2(kDeleteText), 196.0f, SELECT_CMD_DELETE, pListener);
    if (m_pDelete == nullptr)
        return false;
    m_pBack = AddButton(GetText1(kBackText), 236.0f, SELECT_CMD_BACK, pListener);
    if (m_pBack == nullptr)
        return false;
    // Done last, when all controls exist, so that keys reach the slot list first.
    SetFocus(m_pGroup, false);
    return true;
}

// Picks the slot with the highest non-zero order value; on a tie the later slot wins, and with all
// values zero slot 0 is chosen. {5, 0, 9} gives 2 and {7, 7, 0} gives 1. The test for best == 0
// lets the first non-zero value start the comparison even when it is negative.
int32_t CCharacterSlotWindow::ChooseSlot(const int32_t (&orderValues)[kSlotCount])
{
    int32_t chosen = 0;
    int32_t best = 0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (orderValues[i] != 0 && (best == 0 || orderValues[i] >= best)) {
            best = orderValues[i];
            chosen = i;
        }
    }
    return chosen;
}

void CCharacterSlotWindow::RefreshSlots()
{
    // Undoes an earlier disabling of this window, so a refresh makes the list usable again.
    if (IsDisabled())
        SetDisabled(false);
    // Must come before the loop, which fills the family name only while the buffer is empty.
    g_CharacterPreviewTask.ClearFamilyName();
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    int32_t orderValues[kSlotCount] = {};
    for (int32_t i = 0; i < kSlotCount; ++i) {
        orderValues[i] = source.GetSlotOrderValue(i);
        S_LISTED_CHARACTER character{};
        const uint32_t id = source.GetSlotCharacterId(i);
        // Both an id and a listed entry are needed; otherwise the slot shows the empty name.
        const bool found = id != 0 && source.GetListedCharacter(id, character);
        if (m_apNames[i] != nullptr) {
            m_apNames[i]->SetText(found ? character.name.c_str() : kEmptyName);
            m_apNames[i]->FitToText();
        }
        if (!found)
            continue;
        wchar_t* family = g_CharacterPreviewTask.GetFamilyNameBuffer();
        // The first listed character with a non-empty family name supplies it; later ones leave it
        // alone.
        if (family[0] == 0) {
            // Ends the string by force, so the copy below writes at most kFamilyUnits units even
            // when the source field is full.
            character.szFamily[CCharacterPreviewTask::kFamilyUnits - 1] = 0;
            std::wcscpy(family, character.szFamily);
        }
        if (m_apSlots[i] != nullptr)
            m_apSlots[i]->SetDisabled(false);
    }
    // Selected after the loop, when all three order values are known and the names are up to date.
    if (m_pGroup != nullptr)
        m_pGroup->Select(ChooseSlot(orderValues));
}

int32_t CCharacterSlotWindow::GetSelectedSlot() const
{
    // -1 also stands for a group that was never made, so callers need a single test for no
    // selection.
    return m_pGroup != nullptr ? m_pGroup->GetSelectedIndex() : -1;
}

// Creating needs an empty slot, deleting and entering a filled one, so create is always the
// opposite of the other two.
void CCharacterSlotWindow::EnableButtons(bool hasCharacter)
{
    if (m_pCreate != nullptr)
        m_pCreate->SetDisabled(hasCharacter);
    if (m_pDelete != nullptr)
        m_pDelete->SetDisabled(!hasCharacter);
    if (m_pOk != nullptr)
        m_pOk->SetDisabled(!hasCharacter);
}

int CCharacterSlotWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == SELECT_CMD_SLOT_ENTER) {
        const int32_t slot = GetSelectedSlot();
        if (slot < 0)
            return 1;
        ICharacterPreviewSource& source = GetCharacterPreviewSource();
        // Only the id is tested here, without looking the character up. A filled slot sends the OK
        // command, an empty one the create command, as if that button had been clicked.
        const bool filled = slot < kSlotCount && source.GetSlotCharacterId(slot) != 0;
        // The cast also gives null when there is no parent, and then nothing is sent. The parent
        // is called directly, so its action has run before this returns.
        if (CUIElement* parent = dynamic_cast<CUIElement*>(GetParent()))
            parent->HandleMessage(S_TASK_MESSAGE(parent->GetAddress(), TASK_KIND_DATA,
                                                 filled ? SELECT_CMD_OK : SELECT_CMD_CREATE));
        return 1;
    }
    return CUIWindow::HandleMessage(msg);
}

void CCharacterSlotWindow::Show()
{
    // The rectangles are passed on after the base class has shown the window. This repeats at
    // every show, including the one after a cancelled deletion.
    CUIWindow::Show();
    for (int i = 0; i < kSlotCount; ++i)
        PrintMenuRect("select-slot", i, m_apSlots[i]);
    PrintMenuRect("select-ok", m_pOk);
    PrintMenuRect("select-create", m_pCreate);
    PrintMenuRect("select-delete", m_pDelete);
    PrintMenuRect("select-back", m_pBack);
}

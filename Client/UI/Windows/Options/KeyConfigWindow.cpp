/*
 * Lets the user view and change the keys of two key sets, with two key fields for each bindable
 * action. Fields read the edit records of g_KeyBindings, which become the keys in force only on
 * commit. While edits are pending, Apply is enabled, and hiding the window or changing the set
 * first asks whether to commit, discard or stay. Fields, buttons and message boxes all report to
 * HandleMessage. A question does not wait for its answer: members remember the field or the step
 * concerned until the answer arrives as another message.
 */
#include "Client/UI/Windows/Options/KeyConfigWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Controls/UIKeyBindField.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollPanel.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int kKeySetModeByte = 17;
constexpr int kKeyNameList = 273;
constexpr int kHelpText = 191;   // text table 3: the help balloon's text
constexpr uint32_t kHeaderColour = 0xFFFFDB83u;
constexpr uint32_t kRowColour = 0xFFFFF8D0u;
constexpr uint32_t kRadioColour = 0xFFC0C0C0u;
// Key fields: normal, capturing and invalid frames.
constexpr int kFieldSkins[3] = {113, 115, 113};

} // namespace

CKeyConfigWindow::CKeyConfigWindow() : CUIWindow(kTaskKeyConfig)
{
    // Escape, from the window or from its focused control, closes it through the close command
    // as Cancel does, so that pending edits are asked about first. The close option is taken as
    // a plain bit: the window has no title-bar button (SetWindowOptions would make one).
    m_nOptions |= UI_WINDOW_CLOSE_BUTTON;
}

CKeyConfigWindow::~CKeyConfigWindow() = default;

// Set 1 is active only when the option byte is exactly 1; any other value counts as set 0.
int CKeyConfigWindow::GetActiveSet()
{
    return g_UserOptions.OptionBytes[kKeySetModeByte] == 1 ? 1 : 0;
}

CUITextButton* CKeyConfigWindow::AddButton(int textId, float x, float width, int32_t command)
{
    CUITextButton* pButton = new (std::nothrow) CUITextButton();
    if (pButton == nullptr)
        return nullptr;
    AddChild(pButton);
    pButton->SetCaption(GetText1(textId));
    pButton->SetSize(CUIPoint(width, 24.0f));
    pButton->SetPosition(CUIPoint(x, 454.0f));
    pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command);
    // The tab order follows the order of the calls, so the order in Build matters.
    AddToTabOrder(pButton);
    pButton->Show();
    return pButton;
}

// Creates the field for key 1 or 2 (which) of an action. It starts out bound to set 0; Refresh
// binds it to the shown set and fills in its key. Returns null when the allocation fails.
CUIKeyBindField* CKeyConfigWindow::AddField(CUIScrollPanel* pPanel, int actionSlot, int which, float x, float y)
{
    CUIKeyBindField* pField = new (std::nothrow) CUIKeyBindField();
    if (pField == nullptr)
        return nullptr;
    pPanel->AddContent(pField);
    pField->SetBinding(0, which, actionSlot);
    pField->SetPosition(CUIPoint(x, y));
    pField->SetSize(CUIPoint(102.0f, 24.0f));
    const CUIImageTable& table = g_UIImageTable;
    pField->SetSkins(table.GetFrameSkin(kFieldSkins[0]), table.GetFrameSkin(kFieldSkins[1]),
                     table.GetFrameSkin(kFieldSkins[2]));
    pField->SetListener(this);
    // The context of a conflict or a clear is the field's place among the window's fields.
    const int32_t context = static_cast<int32_t>(m_Fields.size());
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyCannotBind, KEYWIN_KEY_MESSAGE);
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyBareRefused, KEYWIN_KEY_MESSAGE2);
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyBareWithModifiers, KEYWIN_RESERVED);
    // Context, action and key number arrive in HandleMessage as a0, a1 and a2.
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyConflict, KEYWIN_TAKE, context, actionSlot, which);
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyRightRelease, KEYWIN_CLEAR, context, actionSlot, which);
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyAccepted, KEYWIN_CHANGED);
    pField->SetNotifyCommand(CUIKeyBindField::kNotifyTypingKey, KEYWIN_NUMPAD_MESSAGE);
    pField->Show();
    // Refresh relies on this order: fields are not looked up there but walked in step with the
    // action table.
    m_Fields.push_back(pField);
    return pField;
}

// Finds a field by action and key number, whatever set is shown. An action without a row gives
// null, and callers have to allow for that.
CUIKeyBindField* CKeyConfigWindow::GetField(int actionSlot, int which) const
{
    for (CUIKeyBindField* pField : m_Fields)
        if (pField->GetActionId() == actionSlot && pField->GetWhichKey() == which)
            return pField;
    return nullptr;
}

// Creates the controls once and leaves the window hidden. It stops with false when an allocation
// it checks fails; the keys are not filled in before OpenForActiveSet.
bool CKeyConfigWindow::Build()
{
    const CUIImageTable& table = g_UIImageTable;
    SetHeaderImage(table.GetImage(330));
    SetHelpText(GetText3(kHelpText));
    SetOverlaySkin(table.GetFrameSkin(129));
    SetFrameSkin(table.GetFrameSkin(130));
    SetSize(CUIPoint(kWidth, kHeight));
    const IUIServices& s = GetUIServices();
    // Centred across the screen, with the top edge at 15 percent of its height: 162 on a screen
    // 1080 high.
    SetPosition(CUIPoint(0.5f * (float(s.GetScreenWidth()) - kWidth), 0.15f * float(s.GetScreenHeight())));

    CUIImage* pBack = new (std::nothrow) CUIImage();
    if (pBack == nullptr)
        return false;
    AddChild(pBack);
    pBack->SetPosition(CUIPoint(14.0f, 40.0f));
    pBack->SetSize(CUIPoint(538.0f, 408.0f));
    pBack->SetFrameSkin(table.GetFrameSkin(126));
    pBack->Show();
    if (CUILabel* p = AddLabel(GetText1(124), 334.0f, 50.0f, UI_TAB_INDEX_NONE, 0))
        p->SetTextColour(CColor32::FromArgb(kHeaderColour));
    if (CUILabel* p = AddLabel(GetText1(125), 446.0f, 50.0f, UI_TAB_INDEX_NONE, 0))
        p->SetTextColour(CColor32::FromArgb(kHeaderColour));

    CUIScrollPanel* pPanel = new (std::nothrow) CUIScrollPanel(kTaskKeyConfigList.nClassCode, kTaskKeyConfigList.nId);
    if (pPanel == nullptr)
        return false;
    AddChild(pPanel);
    pPanel->Create();
    pPanel->SetPosition(CUIPoint(22.0f, 68.0f));
    pPanel->SetSize(CUIPoint(522.0f, 372.0f));
    pPanel->SetInset(CUIPoint(8.0f, 6.0f));
    pPanel->SetScrollStep(30.0f);
    pPanel->SetOverlaySkin(table.GetFrameSkin(127));
    pPanel->Show();
    const S_KEY_ACTION* pActions = CKeyBindings::GetActionTable();
    // Counts the rows made, while i counts all actions, so actions that cannot be bound leave no
    // gap. The third row has k = 2 and y = 60, which puts its label at 71, its fields at 66 and
    // its line at 92.
    int k = 0;
    for (int i = 0; i < CKeyBindings::GetActionCount(); ++i) {
        if (!pActions[i].nBindable)
            continue;
        const float y = 30.0f * float(k);
        CUILabel* pLabel = new (std::nothrow) CUILabel();
        if (pLabel == nullptr)
            return false;
        pPanel->AddContent(pLabel);
        pLabel->SetText(GetText1(pActions[i].nTextId));
        pLabel->FitToText();
        pLabel->SetPosition(CUIPoint(18.0f, y + 11.0f));
        pLabel->SetTextColour(CColor32::FromArgb(kRowColour));
        pLabel->Show();
        // Key 1 before key 2, as Refresh expects to find them.
        if (AddField(pPanel, pActions[i].nActionId, 1, 280.0f, y + 6.0f) == nullptr ||
            AddField(pPanel, pActions[i].nActionId, 2, 392.0f, y + 6.0f) == nullptr)
            return false;
        CUIImage* pLine = new (std::nothrow) CUIImage();
        if (pLine == nullptr)
            return false;
        pPanel->AddContent(pLine);
        pLine->SetImageById(90, 486.0f, 2.0f);
        pLine->SetPosition(CUIPoint(8.0f, y + 32.0f));
        pLine->Show();
        ++k;
    }

    // Needs the final row count: 40 rows make a content height of 1200.
    pPanel->SetContentHeight(30.0f * float(k));
    pPanel->Arrange();

    m_pSets = new (std::nothrow) CUIRadioGroup();
    if (m_pSets == nullptr)
        return false;
    AddChild(m_pSets);
    m_pSets->Show();
    // The order of creation gives the set number: button 0 stands for set 0 and button 1 for set
    // 1, and SelectSetQuietly passes the set as the button's index.
    m_pSet1 = m_pSets->CreateButton(GetText1(127));
    m_pSet2 = m_pSets->CreateButton(GetText1(126));
    if (m_pSet1 == nullptr || m_pSet2 == nullptr)
        return false;
    const CColor32 frame = CColor32::FromArgb(kRadioColour);
    const CColor32 text = CColor32::FromArgb(kHeaderColour);
    int index = 0;
    for (CUIRadioButton* p : {m_pSet1, m_pSet2}) {
        p->SetCaptionMode(UI_CAPTION_INSIDE);
        p->SetSize(CUIPoint(118.0f, 24.0f));
        p->SetPosition(CUIPoint(30.0f + 118.0f * float(index), 41.0f));
        p->SetStateColours(text, text, text, frame);
        p->Show();
        ++index;
    }

    m_apButtons[0] = AddButton(123, 18.0f, 96.0f, KEYWIN_RESET);
    m_apButtons[1] = AddButton(0, 254.0f, 96.0f, KEYWIN_OK);
    m_apButtons[2] = AddButton(1, 354.0f, 96.0f, UI_CMD_CLOSE);
    m_pApply = m_apButtons[3] = AddButton(145, 454.0f, 96.0f, KEYWIN_APPLY);
    if (m_pApply == nullptr)
        return false;
    m_pApply->SetDisabled(true);
    // Connected only after the buttons exist and are laid out, so nothing done to them above can
    // arrive as a choice of set.
    m_pSets->SetListener(this);
    m_pSets->SetNotifyCommand(CUIRadioGroup::kNotifySelection, KEYWIN_SET_CHOSEN);
    AddToTabOrder(m_pSet1);
    AddToTabOrder(m_pSet2);
    CUIWindow::Hide();
    return true;
}

// Called after each kind of edit; only the first one since the last commit or discard has an
// effect.
void CKeyConfigWindow::MarkPending()
{
    if (m_bPending)
        return;
    m_bPending = 1;
    if (m_pApply != nullptr)
        m_pApply->SetDisabled(false);
}

void CKeyConfigWindow::ClearPending()
{
    m_bPending = 0;
    if (m_pApply != nullptr)
        m_pApply->SetDisabled(true);
}

// Shows the edit records of the shown set, so pending changes are visible before they are
// committed. It must run after anything that changes those records without going through a field.
void CKeyConfigWindow::Refresh()
{
    // The set that is not in use can be looked at, but its fields are disabled.
    const bool editable = m_nShownSet == GetActiveSet();
    const S_KEY_ACTION* pActions = CKeyBindings::GetActionTable();
    // Runs over the fields two per bindable action. The skipping of actions here has to match
    // Build, or keys would appear in the wrong rows.
    size_t f = 0;
    for (int i = 0; i < CKeyBindings::GetActionCount() && f < m_Fields.size(); ++i) {
        if (!pActions[i].nBindable)
            continue;
        // One word holds both keys of the action, each with its key code and its modifiers.
        const uint32_t word = g_KeyBindings.GetEditRecord(m_nShownSet, pActions[i].nActionId).uKeyWord;
        for (int which = 1; which <= 2 && f < m_Fields.size(); ++which, ++f) {
            CUIKeyBindField* pField = m_Fields[f];
            pField->SetBinding(m_nShownSet, which, pActions[i].nActionId);
            pField->SetBareKeys(pActions[i].nHold);
            const uint16_t key = which == 1 ? keys::WordKey1(word) : keys::WordKey2(word);
            const int code = keys::KeyCode(key);
            // An empty key shows the "no key" text.
            pField->SetKey(code != 0 ? code : CUIKeyBindField::kNoKey, code != 0 ? keys::KeyMods(key) : 0);
            // A reserved key stays locked even in the active set.
            pField->SetDisabled(!editable || CKeyBindings::IsReservedKey(code));
        }
    }
}

void CKeyConfigWindow::ShowSet(int set)
{
    m_nShownSet = set;
    Refresh();
}

// Moves the radio selection without treating it as a click: KEYWIN_SET_CHOSEN is ignored while
// m_bQuiet is set. This depends on Select delivering its message before it returns.
void CKeyConfigWindow::SelectSetQuietly(int set)
{
    if (m_pSets == nullptr)
        return;
    m_bQuiet = 1;
    m_pSets->Select(set);
    m_bQuiet = 0;
}

void CKeyConfigWindow::OpenForActiveSet()
{
    // A window reopened with edits left from before starts from the committed keys: the edits
    // are dropped rather than shown as if they were in force.
    if (m_bPending)
        g_KeyBindings.DiscardEdits();
    // The edits have to be dropped before this point, since ShowSet fills the fields from the edit
    // records.
    const int active = GetActiveSet();
    SelectSetQuietly(active);
    ShowSet(active);
    ClearPending();
}

// Asks what to do with pending edits and returns at once. The step says what was interrupted: 1
// for hiding the window, 2 for changing to set 1, 3 for changing to set 0.
void CKeyConfigWindow::AskPending(int step)
{
    m_nStep = step;
    // Copies are kept here because the captions array only points at the texts and must stay valid
    // until the box has been opened.
    const std::wstring texts[3] = {GetText1(2), GetText1(3), GetText1(1)};
    const wchar_t* captions[3] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
    const int32_t commands[3] = {KEYWIN_ANSWER_COMMIT, KEYWIN_ANSWER_DISCARD, KEYWIN_ANSWER_STAY};
    OpenMessageBoxEx(GetText1(133), GetText1(132), 3, captions, 3, commands);
}

// Carries out the step that AskPending stored. The pending flag has to be cleared before, or
// choosing the set again would ask the same question once more.
void CKeyConfigWindow::ContinuePending()
{
    switch (m_nStep) {
    case 1:
        CUIWindow::Hide();
        break;
    case 2:
    case 3: {
        // The set the user clicked is checked again; its click now shows it, with the note that
        // a set other than the active one cannot be edited.
        const int set = m_nStep == 2 ? 1 : 0;
        // Cleared before Select, because the selection comes back through HandleMessage while this
        // method is still running.
        m_nStep = 0;
        if (m_pSets != nullptr)
            m_pSets->Select(set);
        else
            ShowSet(set);
        break;
    }
    default:
        break;
    }
    m_nStep = 0;
}

// Builds the text for a key that was refused. Without a key code the fallback is used; otherwise
// the names of the modifiers are put before the key's name and inserted into the format. Modifiers
// of 5 (1 + 4) give texts 146 and 148, then the key.
void CKeyConfigWindow::FormatKeyMessage(wchar_t* out, size_t capacity, const wchar_t* fallback, const wchar_t* format,
                                        int modifiers, int keyCode)
{
    if (out == nullptr || capacity == 0)
        return;
    if (keyCode == 0) {
        // Passed as an argument and not as the format, so percent signs in the fallback are copied
        // as they are.
        FormatText(out, capacity, L"%s", fallback != nullptr ? fallback : L"");
        return;
    }
    std::wstring description;
    if (modifiers & 1)
        description += GetText1(146);
    if (modifiers & 2)
        description += GetText1(147);
    if (modifiers & 4)
        description += GetText1(148);
    description += GetListText1(kKeyNameList, keyCode);
    FormatText(out, capacity, format != nullptr ? format : L"", description.c_str());
}

// Commits the edits and returns true if a message box was opened, in which case followUp is the
// command given to that box. On false there is no box, and the caller has to carry on by itself;
// doing both would run the next step twice.
bool CKeyConfigWindow::CommitWithMessage(int32_t followUp)
{
    g_KeyBindings.CommitEdits();
    ClearPending();
    if (!g_KeyBindings.SetBUsesNumpad())
        return false;
    ShowMessageBox(GetText1(355), followUp, 255);
    return true;
}

void CKeyConfigWindow::Show()
{
    CUIWindow::Show();
    PrintMenuRect("keys", this);
    PrintMenuRect("keys-set", 0, m_pSet1);
    PrintMenuRect("keys-set", 1, m_pSet2);
    const char* names[4] = {"keys-reset", "keys-ok", "keys-cancel", "keys-apply"};
    for (int i = 0; i < 4; ++i)
        PrintMenuRect(names[i], m_apButtons[i]);
    // The first row's second key field, at the top of the list.
    if (m_Fields.size() > 1)
        PrintMenuRect("keys-field", m_Fields[1]);
}

// With edits pending a visible window stays open and the question is asked instead. Code that has
// already settled the edits calls CUIWindow::Hide directly to get past this.
void CKeyConfigWindow::Hide()
{
    if (m_bPending && IsVisible()) {
        AskPending(1);
        return;
    }
    CUIWindow::Hide();
}

void CKeyConfigWindow::OnDestroy()
{
    // Edits never outlive the window.
    if (m_bPending)
        g_KeyBindings.DiscardEdits();
    m_bPending = 0;
    CUIWindow::OnDestroy();
}

int CKeyConfigWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    // The meaning of the parameters depends on the command; the fields' commands set them in
    // AddField or in the field itself.
    const int32_t a0 = static_cast<int32_t>(msg.anParam[0]);
    const int32_t a1 = static_cast<int32_t>(msg.anParam[1]);
    const int32_t a2 = static_cast<int32_t>(msg.anParam[2]);
    switch (msg.nSubId) {
    case KEYWIN_KEY_MESSAGE:
    case KEYWIN_KEY_MESSAGE2: {
        // (key code, modifier flags)
        wchar_t text[UI_TEXT_CAPACITY];
        FormatKeyMessage(text, UI_TEXT_CAPACITY, GetText1(348), GetText1(131), a1, a0);
        ShowMessageBox(text, -1, 255);
        return 1;
    }
    case KEYWIN_RESERVED:
        ShowMessageBox(GetText1(358), -1, 255);
        return 1;
    case KEYWIN_TAKE: {
        // (context, action slot, key number); the field holds the key and the action using it.
        m_nContext = a0;
        m_nSlot = a1;
        m_nWhich = a2;
        const CUIKeyBindField* pField = GetField(m_nSlot, m_nWhich);
        if (pField == nullptr)
            return 1;
        m_nOtherSlot = pField->GetConflictAction();
        m_nOtherWhich = pField->GetConflictWhich();
        // The user is asked only when another action would lose its key. If no action holds it, or
        // the same action does, the confirmed step runs at once.
        if (m_nOtherSlot != 0 && m_nOtherSlot != m_nSlot) {
            FormatText(g_awcUIText, GetText1(130), GetText1(CKeyBindings::GetActionTextId(m_nOtherSlot)),
                       m_nOtherWhich);
            ShowConfirmBox(g_awcUIText, KEYWIN_TAKE_CONFIRMED, -1);
        } else {
            HandleMessage(S_TASK_MESSAGE(GetClassCode(), GetId(), TASK_KIND_DATA, KEYWIN_TAKE_CONFIRMED));
        }
        return 1;
    }
    case KEYWIN_TAKE_CONFIRMED: {
        CUIKeyBindField* pField = GetField(m_nSlot, m_nWhich);
        if (pField == nullptr)
            return 1;
        // The key moves: the field that held it (another action's, or this action's other key)
        // is emptied first.
        if (m_nOtherSlot != 0 && (m_nOtherSlot != m_nSlot || m_nOtherWhich != m_nWhich)) {
            // Moving a key from an action's key 2 to its key 1 empties key 2 here without a
            // question. An action that has no field is cleared directly in the edit records.
            if (CUIKeyBindField* pOther = GetField(m_nOtherSlot, m_nOtherWhich))
                pOther->ClearKey();
            else
                g_KeyBindings.SetPendingKey(m_nShownSet, m_nOtherWhich, m_nOtherSlot, 0, 0);
        }
        // Comes after the old holder is emptied, so the key is not held in two places.
        pField->ApplyConflictKey();
        MarkPending();
        return 1;
    }
    case KEYWIN_CLEAR:
        m_nContext = a0;
        m_nSlot = a1;
        m_nWhich = a2;
        // The field is not touched yet; the stored action and key number find it again once the
        // user agrees.
        ShowConfirmBox(GetText1(128), KEYWIN_CLEAR_CONFIRMED, -1);
        return 1;
    case KEYWIN_CLEAR_CONFIRMED:
        if (CUIKeyBindField* pField = GetField(m_nSlot, m_nWhich))
            pField->ClearKey();
        MarkPending();
        return 1;
    case KEYWIN_RESET_ASK:
        ShowConfirmBox(GetText1(129), KEYWIN_RESET, -1);
        return 1;
    case KEYWIN_RESET:
        // Only the shown set is reset; the other one keeps its edits.
        if (m_nShownSet == 0) {
            g_KeyBindings.ResetEditsToDefaultsA();
            std::memset(g_UserOptions.KeyWords1, 0, sizeof(g_UserOptions.KeyWords1));
        } else {
            g_KeyBindings.ResetEditsToDefaultsB();
            std::memset(g_UserOptions.KeyWords2, 0, sizeof(g_UserOptions.KeyWords2));
        }
        // The reset went to the records and not through the fields, so they have to be filled
        // again.
        Refresh();
        MarkPending();
        return 1;
    case KEYWIN_SHOW_SET2:
    case KEYWIN_SHOW_SET1: {
        const int set = msg.nSubId == KEYWIN_SHOW_SET2 ? 1 : 0;
        // A choice of the set already shown ends here, so it neither asks about pending edits nor
        // repeats the note.
        if (set == m_nShownSet)
            return 1;
        if (m_bPending) {
            // The click is undone; the question decides.
            SelectSetQuietly(m_nShownSet);
            AskPending(set == 1 ? 2 : 3);
            return 1;
        }
        ShowSet(set);
        // The note appears only when the set now shown is not the active one, whose fields Refresh
        // has just disabled.
        if (set == 1 && GetActiveSet() == 0)
            ShowMessageBox(GetText1(352), -1, 255);
        if (set == 0 && GetActiveSet() == 1)
            ShowMessageBox(GetText1(353), -1, 255);
        return 1;
    }
    case KEYWIN_SET_CHOSEN:
        // Here a0 is the index of the chosen button, and 1 stands for the second set.
        if (!m_bQuiet)
            HandleMessage(S_TASK_MESSAGE(GetClassCode(), GetId(), TASK_KIND_DATA,
                                         a0 == 1 ? KEYWIN_SHOW_SET2 : KEYWIN_SHOW_SET1));
        return 1;
    case KEYWIN_APPLY:
        // The window stays open after Apply, so it makes no difference here whether a box was
        // shown.
        CommitWithMessage(-1);
        return 1;
    case KEYWIN_CHANGED:
        MarkPending();
        return 1;
    case KEYWIN_ANSWER_COMMIT:
        // If the commit opened a box, the interrupted step waits for KEYWIN_CONTINUE from it;
        // otherwise it goes on now.
        if (!CommitWithMessage(KEYWIN_CONTINUE))
            ContinuePending();
        return 1;
    case KEYWIN_ANSWER_DISCARD:
        // The records are restored first and the fields filled from them. The pending flag is down
        // before ContinuePending, so the set can change without a new question.
        g_KeyBindings.DiscardEdits();
        ClearPending();
        Refresh();
        ContinuePending();
        return 1;
    case KEYWIN_ANSWER_STAY:
        // Forgets the interrupted step; the edits and the shown set remain as they are.
        m_nStep = 0;
        return 1;
    case KEYWIN_OK:
        if (m_bPending) {
            // With a box open the window stays until KEYWIN_HIDE arrives from it; without one it
            // is hidden right away.
            if (!CommitWithMessage(KEYWIN_HIDE))
                CUIWindow::Hide();
        } else {
            CUIWindow::Hide();
        }
        return 1;
    case KEYWIN_HIDE:
        CUIWindow::Hide();
        return 1;
    case KEYWIN_CONTINUE:
        ContinuePending();
        return 1;
    case KEYWIN_NUMPAD_MESSAGE: {
        wchar_t text[UI_TEXT_CAPACITY];
        // The empty fallback means that a message without a key code shows no text of its own.
        FormatKeyMessage(text, UI_TEXT_CAPACITY, L"", GetText1(354), a1, a0);
        ShowMessageBox(text, -1, 255);
        return 1;
    }
    default:
        return CUIWindow::HandleMessage(msg);
    }
}

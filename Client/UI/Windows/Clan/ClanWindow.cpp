/*
 * Runs the clan's main window: labels, a sortable member list, eight action buttons and two
 * dialogs that it owns as children. Build creates the parts, and Bind then registers them so that
 * the controller's numbered bindings reach them; Unbind takes them out again. Messages from the
 * list and the check box change the row source, after which the selection is corrected and the
 * buttons are updated. The selected member's entry index is written into the buttons' click
 * bindings, so it must be renewed whenever rows or selection change.
 */
#include "Client/UI/Windows/Clan/ClanWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListHeader.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanController.h"
#include "Client/UI/Windows/Clan/ClanControllerSource.h"
#include "Client/UI/Windows/Clan/ClanEmblemText.h"
#include "Client/UI/Windows/Clan/ClanInviteWindow.h"
#include "Client/UI/Windows/Clan/ClanMemberSource.h"
#include "Client/UI/Windows/Clan/ClanMessageWindow.h"

#include <new>
#include <string>

namespace {

constexpr int32_t kNotInClanText = 588;
constexpr int32_t kCountText = 1049;
constexpr int32_t kTitleText = 1470;
constexpr int32_t kShowAllText = 1471;
// Captions of the eight buttons and of the four columns.
constexpr int32_t kButtonTexts[CClanWindow::BUTTON_COUNT] = {1472, 1012, 1013, 1015, 1014, 1473, 1025, 1474};
// Headings stand in the order of the sort keys, as the column number of a heading is also its key.
constexpr int32_t kColumnTexts[CClanMemberSource::KEY_COUNT] = {1475, 1482, 1483, 1484};
constexpr int32_t kYesText = 1485;
constexpr int32_t kNoText = 1486;
// Clan rights of the rights button and of the member chat.
constexpr int32_t kListRight = 25;
constexpr int32_t kChatRight = 24;
constexpr int32_t kOnline = 2;
constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;
constexpr int kListSkin = 126;
constexpr int kSelectionSkin = 115;
constexpr float kFontSize = 14.0f;
// Sub-window ids: the window's own id plus one of these, above every window id.
constexpr int32_t kInviteBit = 0x100000;
constexpr int32_t kConfirmBit = 0x200000;

const wchar_t* Text3(int32_t id)
{
    const wchar_t* text = GetText3(id);
    return text ? text : L"";
}

// Returns null on a failed allocation, and the code that fills the labels checks for that, so the
// window works without the part.
CUILabel* AddLabelPart(CUIWindow& owner, float x, float y, float w)
{
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    owner.AddChild(label);
    label->SetTextSize(kFontSize);
    label->SetPosition(CUIPoint(x, y));
    label->SetSize(CUIPoint(w, 16.0f));
    label->Show();
    return label;
}

CUINumberLabel* AddNumberPart(CUIWindow& owner, float x, float y)
{
    auto* label = new (std::nothrow) CUINumberLabel();
    if (label == nullptr)
        return nullptr;
    owner.AddChild(label);
    label->SetPosition(CUIPoint(x, y));
    label->SetSize(CUIPoint(60.0f, 16.0f));
    label->Show();
    return label;
}

void SetShown(CUIElement* part, bool shown)
{
    if (part == nullptr)
        return;
    if (shown)
        part->Show();
    else
        part->Hide();
}

// Skips null, so Bind can pass on controls that were never created without testing each one.
void Insert(int32_t n, CUIElement* control)
{
    if (control != nullptr)
        g_UIControllerManager.GetRegistry().Insert(CClanController::Binding(n), control);
}

// Gives null when no controller is registered under the id or when it has another type, so callers
// check before use.
CClanController* Controller()
{
    return dynamic_cast<CClanController*>(g_UIControllerManager.GetController(CClanController::kId));
}

} // namespace

CClanWindow::CClanWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

CClanWindow::~CClanWindow()
{
    // Does nothing if OnDestroy has already unbound the window, because the bound flag is then 0.
    Unbind();
    // The source is no child control, so the window itself has to free it.
    delete m_pSource;
}

void CClanWindow::OnDestroy()
{
    // The registry holds pointers to this window and its child controls, so they are taken out
    // before the base class destroys the window.
    Unbind();
    if (m_pList != nullptr)
        m_pList->SetDataSource(nullptr);
    CUIWindow::OnDestroy();
}

// Meant to run once, before Bind: it creates a new set of children on each call, and Bind
// registers just the controls that exist by then.
void CClanWindow::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetTitle(Text3(kTitleText));
    SetSize(CUIPoint(360.0f, 380.0f));
    const int32_t id = GetId();

    m_pName = AddLabelPart(*this, 12.0f, 30.0f, 130.0f);
    m_pEmblem = AddLabelPart(*this, 150.0f, 30.0f, 110.0f);
    m_pCount = AddLabelPart(*this, 12.0f, 50.0f, 180.0f);
    m_pValueA = AddNumberPart(*this, 200.0f, 50.0f);
    m_pValueB = AddNumberPart(*this, 270.0f, 50.0f);

    m_pShowAll = new (std::nothrow) CUICheckBox();
    if (m_pShowAll != nullptr) {
        AddChild(m_pShowAll);
        m_pShowAll->SetCaption(Text3(kShowAllText));
        m_pShowAll->SetSize(CUIPoint(12.0f, 12.0f));
        m_pShowAll->SetPosition(CUIPoint(12.0f, 72.0f));
        // Checking and unchecking send the same command; the handler reads the new state from the
        // box itself.
        m_pShowAll->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, kShowAllCommand);
        m_pShowAll->SetNotifyCommand(UI_BUTTON_NOTIFY_UNCHECKED, kShowAllCommand);
        m_pShowAll->Show();
    }

    m_pSource = new (std::nothrow) CClanMemberSource();
    m_pList = new (std::nothrow) CUIListView();
    if (m_pList != nullptr) {
        AddChild(m_pList);
        if (m_pList->Create()) {
            const float xs[CClanMemberSource::KEY_COUNT] = {4.0f, 120.0f, 190.0f, 260.0f};
            const float widths[CClanMemberSource::KEY_COUNT] = {112.0f, 66.0f, 66.0f, 66.0f};
            m_pList->SetColumns(CClanMemberSource::KEY_COUNT, xs, widths, 2.0f);
            if (CUIListHeader* header = m_pList->GetHeader()) {
                header->SetColumnCount(CClanMemberSource::KEY_COUNT);
                for (int c = 0; c < CClanMemberSource::KEY_COUNT; ++c)
                    header->SetColumn(c, Text3(kColumnTexts[c]), xs[c], widths[c], xs[c] + 4.0f);
                // The header is 20 high and starts at -20, so it ends at 0, just above the rows.
                header->SetPosition(CUIPoint(0.0f, -20.0f));
                header->SetSize(CUIPoint(336.0f, 20.0f));
                header->Show();
            }
        }
        m_pList->SetFrameSkin(g_UIImageTable.GetFrameSkin(kListSkin));
        m_pList->SetSelectionFrame(g_UIImageTable.GetFrameSkin(kSelectionSkin));
        m_pList->SetTextSize(kFontSize);
        m_pList->SetDataSource(m_pSource);
        m_pList->SetControlState(UI_LIST_NOTIFY_SELECTION);
        m_pList->SetNotifyCommand(3, kSortCommand);
        m_pList->SetPosition(CUIPoint(12.0f, 112.0f));
        m_pList->SetSize(CUIPoint(336.0f, 200.0f));
        m_pList->Show();
    }

    // Class code and id name this window to the controller. The -1 stands for no member until
    // SetSelectedMemberOnButtons replaces it in the action buttons; the remaining values are 0.
    const int32_t self[9] = {GetClassCode(), id, -1};
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        auto* button = new (std::nothrow) CUITextButton();
        if (button == nullptr)
            continue;
        AddChild(button);
        button->SetCaption(Text3(kButtonTexts[i]));
        button->SetSize(CUIPoint(80.0f, 22.0f));
        // Four buttons to a row: button 5 falls in column 1 of the second row, at x = 12 + 86 = 98
        // and y = 320 + 26 = 346.
        button->SetPosition(CUIPoint(12.0f + 86.0f * static_cast<float>(i % 4), 320.0f + 26.0f * static_cast<float>(i / 4)));
        // The button's index is also its binding number, so the button order, the captions and the
        // controller's first eight bindings must stay in step.
        button->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(i), self);
        button->Show();
        m_apButtons[i] = button;
    }

    // Joining with OR equals adding as long as the window's own id does not use that bit; id 5
    // gives 0x100005.
    m_pInvite = new (std::nothrow) CClanInviteWindow(GetClassCode(), id | kInviteBit);
    if (m_pInvite != nullptr) {
        AddChild(m_pInvite);
        m_pInvite->Build();
        if (CUITextButton* send = m_pInvite->GetSendButton())
            send->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(CClanController::B_INVITE_SEND), self);
        if (CUITextButton* close = m_pInvite->GetCloseButton())
            close->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(CClanController::B_INVITE_CLOSE), self);
    }
    m_pConfirm = new (std::nothrow) CClanMessageWindow(GetClassCode(), id | kConfirmBit, CClanMessageWindow::kConfirmTypeCode);
    if (m_pConfirm != nullptr) {
        AddChild(m_pConfirm);
        m_pConfirm->Build(kYesText, kNoText);
        if (CUITextButton* yes = m_pConfirm->GetButton(0))
            yes->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(CClanController::B_CONFIRM_YES), self);
        if (CUITextButton* no = m_pConfirm->GetButton(1))
            no->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(CClanController::B_CONFIRM_NO), self);
    }
    Hide();
}

void CClanWindow::Bind()
{
    // Repeated calls return here, which keeps the controls from being registered twice.
    if (m_nBound != 0)
        return;
    m_nBound = 1;
    // Into the registry only: the hub's Bind would notify each id at once, and some ids are
    // events (close the windows, open a sub-window), not fills.
    for (int32_t n : {CClanController::B_CLOSE_WINDOWS, CClanController::B_CONFIRM_OPEN, CClanController::B_CONFIRM_CLOSE,
                      CClanController::B_INVITE_OPEN, CClanController::B_INVITE_CLOSED, CClanController::B_FILL,
                      CClanController::B_MEMBERS})
        Insert(n, this);
    // This binding now has two receivers, the clan window from the loop above and the confirmation
    // window.
    Insert(CClanController::B_CONFIRM_OPEN, m_pConfirm);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        Insert(i, m_apButtons[i]);
    if (m_pInvite != nullptr) {
        Insert(CClanController::B_INVITE_SEND, m_pInvite->GetSendButton());
        Insert(CClanController::B_INVITE_CLOSE, m_pInvite->GetCloseButton());
    }
    if (m_pConfirm != nullptr) {
        Insert(CClanController::B_CONFIRM_YES, m_pConfirm->GetButton(0));
        Insert(CClanController::B_CONFIRM_NO, m_pConfirm->GetButton(1));
    }
}

// Mirrors Bind: a control newly registered there must also be removed here, or the registry keeps
// a pointer to it after it is gone.
void CClanWindow::Unbind()
{
    if (m_nBound == 0)
        return;
    m_nBound = 0;
    CUIBindingRegistry& registry = g_UIControllerManager.GetRegistry();
    // Removal goes by control and not by number, so one call answers the seven inserts made for
    // this window.
    registry.RemoveControl(this);
    registry.RemoveControl(m_pConfirm);
    for (CUITextButton* button : m_apButtons)
        registry.RemoveControl(button);
    if (m_pInvite != nullptr) {
        registry.RemoveControl(m_pInvite->GetSendButton());
        registry.RemoveControl(m_pInvite->GetCloseButton());
    }
    if (m_pConfirm != nullptr) {
        registry.RemoveControl(m_pConfirm->GetButton(0));
        registry.RemoveControl(m_pConfirm->GetButton(1));
    }
}

CUIElement* CClanWindow::GetListGuard() const
{
    // SetDialogState disables this box together with the list while a dialog is open. The result
    // is null if the box could not be created.
    return m_pShowAll;
}

// ---------------------------------------------------------------- operations

void CClanWindow::Toggle()
{
    CClanController* controller = Controller();
    // Closing comes before the clan test, so the window can still be closed after the player has
    // left the clan.
    if (IsVisible()) {
        RequestClose();
        if (controller != nullptr)
            controller->SetWindowOpen(false);
        return;
    }
    if (!GetClanControllerSource().HasClan()) {
        ShowError(Text3(kNotInClanText), 1, false);
        return;
    }
    RequestShow();
    // A dialog still open from the last use is closed, which also enables the list and the check
    // box again and refills the window.
    if (m_pInvite != nullptr && !m_pInvite->IsOwnHidden())
        SetDialogState(0, 1);
    if (m_pConfirm != nullptr && !m_pConfirm->IsOwnHidden())
        SetDialogState(0, 0);
    if (controller != nullptr) {
        controller->RequestMemberList();
        controller->SetWindowOpen(true);
    }
    // Each opening starts at the first row. If there are no rows yet, the lookup that follows
    // gives member -1.
    if (m_pList != nullptr)
        m_pList->SelectAndScroll(0, true, false);
    SetSelectedMemberOnButtons();
}

// Opens or closes one dialog and locks the rest of the window to match; 1 selects the invitation,
// any other value the confirmation.
void CClanWindow::SetDialogState(int open, int which)
{
    CUIWindow* dialog = which == 1 ? static_cast<CUIWindow*>(m_pInvite) : static_cast<CUIWindow*>(m_pConfirm);
    if (dialog == nullptr)
        return;
    if (open != 0) {
        if (which == 1)
            m_pInvite->Open();
        else
            m_pConfirm->RequestShow();
        // Centring follows the call that shows the dialog, for both kinds alike.
        dialog->CenterInParent();
    } else {
        dialog->RequestClose();
    }
    // With the box and the list disabled, the user can't change the rows or the selection that an
    // open dialog refers to.
    if (m_pShowAll != nullptr)
        m_pShowAll->SetDisabled(open != 0);
    if (m_pList != nullptr)
        m_pList->SetDisabled(open != 0);
    // Rank 0 makes UpdateActionButtons disable all eight buttons while the dialog is open; closing
    // passes the real rank and brings back the permitted ones.
    Fill(open != 0 ? 0 : GetClanControllerSource().GetRank());
}

// Takes the rank as a parameter so that SetDialogState can pass 0 to lock the buttons. It does not
// rebuild the member rows; RefreshMembers does that.
void CClanWindow::Fill(int32_t rank)
{
    const IClanControllerSource& source = GetClanControllerSource();
    if (m_pName != nullptr)
        m_pName->SetText(source.GetClanName());
    if (m_pEmblem != nullptr) {
        std::wstring emblem;
        GetClanEmblemText(source.GetClanMark(), emblem);
        m_pEmblem->SetText(emblem.c_str());
    }
    const bool inClan = source.HasClan();
    if (inClan) {
        if (m_pCount != nullptr) {
            wchar_t text[UI_TEXT_CAPACITY] = {};
            FormatText(text, UI_TEXT_CAPACITY, Text3(kCountText), source.GetMemberCount(), source.GetMemberLimit());
            m_pCount->SetText(text);
            // Fits the label to the new text, so it has to follow SetText.
            m_pCount->FitToText();
        }
        if (m_pValueA != nullptr)
            m_pValueA->SetValue(source.GetPageValueA());
        if (m_pValueB != nullptr)
            m_pValueB->SetValue(source.GetPageValueB());
    }
    // Outside a clan these parts keep their last values and are merely hidden.
    SetShown(m_pCount, inClan);
    SetShown(m_pValueA, inClan);
    SetShown(m_pValueB, inClan);
    // The selection is corrected before the buttons are updated, because their state depends on
    // the selected member.
    KeepSelection();
    UpdateActionButtons(rank);
}

void CClanWindow::KeepSelection()
{
    if (m_pList == nullptr || m_pSource == nullptr)
        return;
    const int32_t count = m_pSource->GetCount();
    // Rows can vanish under the selection: with row 4 selected and 3 rows left, row 2 is chosen.
    // With no rows left, a selected row 0 leads to a request for row -1.
    if (m_pList->GetSelectedRow() >= count)
        m_pList->SelectAndScroll(count - 1, true, false);
    // Needed even when the row number stays the same, since after a sort or refresh that row may
    // show another member.
    SetSelectedMemberOnButtons();
}

void CClanWindow::UpdateActionButtons(int32_t rank)
{
    SetSelectedMemberOnButtons();
    auto enable = [this](int i, bool on) {
        if (m_apButtons[i] != nullptr)
            m_apButtons[i]->SetDisabled(!on);
    };
    // Just the low byte counts as the rank, as in the member list; 0 there turns off all buttons.
    if ((rank & 0xFF) == 0) {
        for (int i = 0; i < BUTTON_COUNT; ++i)
            enable(i, false);
        return;
    }
    const IClanControllerSource& source = GetClanControllerSource();
    S_CLAN_MEMBER_VIEW member;
    const int32_t index = GetSelectedMember();
    if (index < 0 || !source.GetMember(index, member))
        return;
    // The checks below take the member's id, while the click bindings carry the entry index; the
    // two must not be mixed up.
    const int32_t m = member.nId;
    enable(BUTTON_RIGHTS, source.HasRight(kListRight));
    // These checks allow the action with exactly 1, so any other result disables the button.
    enable(BUTTON_PROMOTE, source.CheckPromote(m) == 1);
    enable(BUTTON_DEMOTE, source.CheckDemote(m) == 1);
    enable(BUTTON_HAND_OVER, source.CheckChangeLeader(m) == 1);
    enable(BUTTON_EXPEL, source.CheckKick(m) == 1);
    // Chat needs three things at once: a member other than the player, the chat right and a member
    // who is online.
    enable(BUTTON_CHAT, m != source.GetOwnPlayerId() && source.HasRight(kChatRight) && member.nStatus == kOnline);
    enable(BUTTON_LEAVE, source.CheckLeave() == 1);
    enable(BUTTON_INVITE, source.CheckListRoom() == 1);
}

int32_t CClanWindow::GetSelectedMember() const
{
    if (m_pList == nullptr || m_pSource == nullptr)
        return -1;
    // Translates the display row into the index of the clan's member entry; a row outside the list
    // gives -1.
    return m_pSource->GetMemberIndex(m_pList->GetSelectedRow());
}

void CClanWindow::RefreshMembers()
{
    if (m_pSource == nullptr)
        return;
    m_pSource->Refresh();
    // The number of rows may have changed, so the scroll bar is updated after the refresh. The
    // selection is left to the caller, which follows up with KeepSelection.
    if (m_pList != nullptr)
        m_pList->UpdateScrollBar();
}

void CClanWindow::SetSelectedMemberOnButtons()
{
    // The member actions read the selected member's entry index from value 2 of their entry.
    const int32_t member = GetSelectedMember();
    for (CUITextButton* button : m_apButtons)
        if (button != nullptr)
            button->SetNotifyBindingArg(UI_BUTTON_NOTIFY_CLICK, 0, member);
}

// Returns 1 for the commands handled here, even if a missing part leaves nothing to do; other
// messages go to the base class.
int CClanWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case kSortCommand:
            if (m_pSource != nullptr) {
                // The first parameter is used directly as the sort key, so list columns must keep
                // the key order. Sort ignores a value outside 0 to 3.
                m_pSource->Sort(static_cast<int32_t>(msg.anParam[0]));
                KeepSelection();
                UpdateActionButtons(GetClanControllerSource().GetRank());
            }
            return 1;
        case kShowAllCommand:
            if (m_pSource != nullptr && m_pShowAll != nullptr) {
                m_pSource->SetShowAll(m_pShowAll->IsChecked() ? 1 : 0);
                // The new flag takes effect only through a refresh, which must come before
                // KeepSelection so that the selection is checked against the new row count.
                RefreshMembers();
                KeepSelection();
                UpdateActionButtons(GetClanControllerSource().GetRank());
            }
            return 1;
        case UI_LIST_EVENT_SELECTION:
            // The rows are unchanged here, so it is enough to update the buttons; that call also
            // stores the newly selected member in them.
            UpdateActionButtons(GetClanControllerSource().GetRank());
            return 1;
        default: break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}

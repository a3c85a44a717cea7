/*
 * Connects the raid mission source to the windows that show it, by way of numbered bindings.
 * Events and request replies arrive in OnCommand, which notifies the bindings they affect; Notify
 * finds the controls registered under a binding and Fill writes the source's present state into
 * each. User input takes the other way in through OnBoundControl, which sends requests, changes a
 * flag or notifies bindings. The controller itself keeps little: the selected and default mission,
 * a few flags, and the result's rows, total and grade, which RefreshResult must compute before the
 * result bindings are notified.
 */
#include "Client/UI/Windows/RaidMission/Controller5001D.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/RaidMission/Category38Window.h"
#include "Client/UI/Windows/RaidMission/LinkListWindow.h"
#include "Client/UI/Windows/RaidMission/MatchingRowSource.h"
#include "Client/UI/Windows/RaidMission/MissionChoiceHolder.h"
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kTextUnits = 1024;
constexpr uint32_t kMissionNameTable = 0x3099A864u;
constexpr uint32_t kBonusTable = 0x36EC2B01u;
constexpr uint32_t kResultTextTable = 0xEC16E2FAu;
// The side's number is added to this base, so side 2 shows image 1064 and side 4 shows image 1066.
constexpr int kFirstSideImage = 1062;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kLowTime = 0xFFFF6C6Cu;
constexpr uint32_t kPenaltyColour = 0xFFFF0000u;
constexpr int kSkinLow = 219;
constexpr int kSkinNormal = 218;
constexpr int32_t kRequestApply = 0x8802;
constexpr int32_t kRequestChoice = 0x8803;
constexpr int32_t kRequestCancel = 0x8806;
constexpr int32_t kRequestStatus = 0x8808;
// The chat window takes a name to address (payload word 0 points to it).
constexpr int32_t kChatNameCommand = 0x5005F;

// The grade images and their colours, grades 1..5.
struct S_GRADE_LOOK
{
    int image;
    uint32_t colour;
};
// Indexed by grade minus one, with image ids that fall as the grade rises: grade 1 takes 2080 and
// grade 5 takes 2076. Code that reads it must check the range 1 to 5 first.
constexpr S_GRADE_LOOK kGrades[] = {
    {2080, 0xFFD4A8E8u}, {2079, 0xFF88C0F8u}, {2078, 0xFFA0F858u}, {2077, 0xFFFAE428u}, {2076, 0xFFFA9630u},
};

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

constexpr int32_t B(int32_t n)
{
    return CController5001D::Binding(n);
}

void SetLabel(CUIElement& control, const wchar_t* text)
{
    if (control.GetTypeCode() == UI_CONTROL_LABEL)
        static_cast<CUILabel&>(control).SetText(text);
}

// Acts on text buttons and ignores other control types, so binding another kind of control to an
// enabling number has no effect.
void SetEnabled(CUIElement& control, bool on)
{
    if (control.GetTypeCode() == UI_CONTROL_TEXT_BUTTON)
        control.SetDisabled(!on);
}

void SetNumberText(CUIElement& control, int32_t textId, int32_t value)
{
    // Both accepted types are written through CUILabel, which holds as long as the number label
    // derives from it; a further type may be let in here only if it does too.
    if (control.GetTypeCode() != UI_CONTROL_NUMBER_LABEL && control.GetTypeCode() != UI_CONTROL_LABEL)
        return;
    wchar_t text[kTextUnits] = {};
    FormatText(text, kTextUnits, OrEmpty(GetText3(textId)), value);
    static_cast<CUILabel&>(control).SetText(text);
}

} // namespace

CController5001D::CController5001D() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId) {}

CUIController* MakeController5001D(int32_t controllerId)
{
    return controllerId == CController5001D::kControllerId ? new CController5001D() : nullptr;
}

CController5001D* FindController5001D()
{
    return dynamic_cast<CController5001D*>(g_UIControllerManager.GetController(CController5001D::kControllerId));
}

// Each event is routed back to this controller's own address as a data message whose sub id is the
// command, so a new row here also needs a case in OnCommand.
void CController5001D::SubscribeEvents()
{
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventCategory38State, CMD_STATE}, {kEventCategory38Registered, CMD_REGISTERED},
        {kEventCategory38Notice5, CMD_NOTICE5}, {kEventCategory38Cancelled, CMD_CANCELLED},
        {kEventCategory38Count, CMD_COUNT}, {kEventCategory38Page, CMD_MISSIONS},
        {kEventCategory38Values, CMD_VALUES}, {kEventMatchRecord, CMD_MATCH_RECORD},
        {kEventMatchPhase, CMD_MATCH_PHASE}, {kEventMatchCountdown, CMD_MATCH_TIME},
        {kEventCategory38Pair, CMD_MATCH_PAIR}, {kEventCategory38Members, CMD_SCORES_ADDED},
        {kEventCategory38Member, CMD_SCORE_CHANGED}, {kEventCategory38Block, CMD_RESULT},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, row.command), 1);
    if (!m_pResult)
        m_pResult = std::make_unique<CMissionResultSource>();
}

// Starts every activation from the same state: no mission chosen, the score filter back to its
// short form, and the list reset armed so that the next notice of binding 0x15 scrolls to the top.
void CController5001D::Activate()
{
    CUIController::Activate();
    m_nSelectedMission = 0;
    m_nDefaultMission = 0;
    m_nAction = 0;
    m_nShowAll = 0;
    m_nListReset = 1;
}

void CController5001D::OnDestroy()
{
    m_pResult.reset();
    CUIController::OnDestroy();
}

void CController5001D::NotifyAll(std::initializer_list<int32_t> ns)
{
    for (int32_t n : ns)
        Notify(B(n), 1);
}

// Sends one value to the request router with this controller as the return address. The reply
// number comes back as the sub id of a later message, which is how OnCommand tells the answers
// apart.
void CController5001D::SendRequest(int32_t requestId, int32_t reply, int32_t value)
{
    // The router reads the block before the send returns: the count, then the value.
    const CRequestBlock block = CRequestBlock().AddWord(value);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, GetClassCode(), GetId(), reply, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

void CController5001D::ShowResultError(int32_t result)
{
    // Result 1 means success and shows nothing. Any other result is looked up as a text index, and
    // its kind is passed on as 2 or else reduced to 1.
    if (result != 1)
        ShowError(OrEmpty(GetIndexedText(result)), GetIndexedKind(result) == 2 ? 2 : 1);
}

void CController5001D::RefreshSummary()
{
    NotifyAll({0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x13, 0x07});
}

void CController5001D::RequestStatus()
{
    SendRequest(kRequestStatus, REPLY_STATUS, 0);
}

int32_t CController5001D::ResultRows() const
{
    // The row count comes from a notice and sizes a list of 20 rows.
    return std::clamp(GetRaidMissionSource().GetNoticeValue(), 0, static_cast<int32_t>(CMissionResultSource::kRows));
}

// Rebuilds the result rows, total and grade from the source's block, then notifies the bindings
// that show them. The bindings for total and grade read m_nTotal and m_nGrade, so the notices have
// to stay last.
void CController5001D::RefreshResult()
{
    // The source is normally made by SubscribeEvents; making it here as well covers a result that
    // is refreshed while none exists.
    if (!m_pResult)
        m_pResult = std::make_unique<CMissionResultSource>();
    const IRaidMissionSource& source = GetRaidMissionSource();
    S_RAID_RESULT_BLOCK block;
    source.GetResult(block);
    const int32_t rows = ResultRows();
    m_pResult->SetRowCount(rows);
    m_nTotal = 0;
    // Walks the full capacity and not just the shown rows, so the id flag of every slot is written
    // anew and none is left over from an earlier result.
    for (int32_t i = 0; i < CMissionResultSource::kRows; ++i) {
        m_pResult->SetRowIdSet(i, block.anIds[i] != 0);
        int32_t points = 0;
        std::wstring name;
        if (block.anIds[i] == 0 || !source.GetScoreRow(block.anIds[i], points, name))
            continue;
        m_pResult->SetRow(i, name.c_str(), points);
        // Rows past the shown count are stored but not added up. With two rows shown and points of
        // 100, 50 and 30, the rows give 150; bonuses of 10, 5 and 0 and a penalty of 20 then make
        // the total 145.
        if (i < rows)
            m_nTotal += points;
    }
    m_nTotal += block.nBonusA + block.nBonusB + block.nBonusC - block.nPenalty;
    m_nGrade = source.GetGrade(block.nGrade);
    NotifyAll({0x2B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x2A, 0x5A,
               0x5B, 0x5C});
}

int CController5001D::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    IRaidMissionSource& source = GetRaidMissionSource();
    // Parameter 6 is read as a result code in the reply cases alone; the event commands leave it
    // unused and ask the source for their values.
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    switch (msg.nSubId) {
    case REPLY_CANCEL:
    case REPLY_3:
    case REPLY_APPLY:
        ShowResultError(result);
        RefreshSummary();
        break;
    case REPLY_STATUS:
    case CMD_STATE:
    case CMD_REGISTERED:
    case CMD_NOTICE5:
    case CMD_CANCELLED:
    case CMD_COUNT:
        RefreshSummary();
        break;
    case REPLY_CHOICE:
        ShowResultError(result);
        // A new choice brings a new mission list, so the reset is armed here and carried out when
        // the mission page arrives and notifies 0x15.
        m_nListReset = 1;
        NotifyAll({0x09, 0x16, 0x17});
        break;
    case CMD_MISSIONS:
        // The first mission of a page becomes the default only while none is set. SendChoice
        // clears the default, so the page that follows a choice sets it afresh, while further
        // pages leave it alone.
        if (source.GetMissionCount() > 0 && m_nDefaultMission == 0)
            m_nDefaultMission = source.GetMissionId(0);
        NotifyAll({0x09, 0x16, 0x17, 0x15});
        break;
    case CMD_MATCH_RECORD:
        NotifyAll({0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E});
        NotifyAll({0x26, 0x27, 0x20});
        break;
    case CMD_MATCH_PHASE:
        NotifyAll({0x26, 0x27, 0x20});
        break;
    case CMD_MATCH_TIME:
        NotifyAll({0x1E, 0x1F});
        break;
    case CMD_MATCH_PAIR:
        NotifyAll({0x1C, 0x1D});
        break;
    case CMD_SCORES_ADDED:
        NotifyAll({0x27, 0x5D});
        // The notice's word A selects the message to queue: 3 queues message 2 here, and for a
        // changed score 2 queues message 4 and 1 queues message 3. Other values refresh the
        // windows without a message.
        if (source.GetNoticeWordA() == 3)
            source.QueueMatchMessage(2, source.GetNoticeValue());
        break;
    case CMD_SCORE_CHANGED:
        Notify(B(0x27), 1);
        if (source.GetNoticeWordA() == 2)
            source.QueueMatchMessage(4, source.GetNoticeValue());
        else if (source.GetNoticeWordA() == 1)
            source.QueueMatchMessage(3, source.GetNoticeValue());
        break;
    case CMD_RESULT:
        RefreshResult();
        break;
    case CMD_VALUES:
        source.QueueMatchMessage(1, source.GetNoticeValue());
        break;
    default:
        break;
    }
    return 1;
}

CUIElement* CController5001D::NamedPanel(const S_BINDING_ENTRY& entry)
{
    // The entry's values 0 and 1 name the control by (class code, id); its type is not asked.
    return dynamic_cast<CUIElement*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
}

CUIListView* CController5001D::PanelListView(CUIElement& panel)
{
    auto* holder = dynamic_cast<IMatchingRowHolder*>(&panel);
    return holder ? holder->GetMissionListView() : nullptr;
}

// Returns the mission key behind the panel's selected row, or -1 when the panel holds no mission
// list, nothing is selected or the row lies outside the records. The bounds check matters because
// the records can be rebuilt to a shorter list while a row is still selected.
int32_t CController5001D::SelectedMissionOf(CUIElement& panel)
{
    auto* holder = dynamic_cast<IMatchingRowHolder*>(&panel);
    const CMatchingRowSource* rows = holder ? holder->GetMatchingRowSource() : nullptr;
    const CUIListView* list = holder ? holder->GetMissionListView() : nullptr;
    if (rows == nullptr || list == nullptr)
        return -1;
    const int32_t row = list->GetSelectedRow();
    const std::vector<S_MATCH_RECORD>& records = rows->GetRecords();
    return row >= 0 && row < static_cast<int32_t>(records.size()) ? records[static_cast<size_t>(row)].nKey : -1;
}

// Asks the source first whether an application is possible and shows its refusal without sending
// anything. Without a selected mission it ends silently, so the router never receives the -1 of
// SelectedMissionOf.
void CController5001D::Apply(const S_BINDING_ENTRY& entry)
{
    CUIElement* panel = NamedPanel(entry);
    if (panel == nullptr)
        return;
    const int32_t check = GetRaidMissionSource().CheckApply();
    if (check != 1) {
        ShowResultError(check);
        return;
    }
    const int32_t mission = SelectedMissionOf(*panel);
    if (mission < 0)
        return;
    SendRequest(kRequestApply, REPLY_APPLY, mission);
    Notify(B(0x03), 1);
}

void CController5001D::SendChoice(const S_BINDING_ENTRY& entry)
{
    Notify(B(0x0A), 1);
    CUIElement* panel = NamedPanel(entry);
    // Only a panel that holds a choice has a byte to send.
    const auto* choice = dynamic_cast<const IMissionChoiceHolder*>(panel);
    if (choice == nullptr)
        return;
    // Cleared before the request goes out, so that the mission page following the choice finds no
    // default and takes its own first mission.
    m_nDefaultMission = 0;
    SendRequest(kRequestChoice, REPLY_CHOICE, choice->GetMissionChoice());
}

void CController5001D::SelectMission(const S_BINDING_ENTRY& entry)
{
    if (CUIElement* panel = NamedPanel(entry))
        m_nSelectedMission = static_cast<uint16_t>(SelectedMissionOf(*panel));
}

// The selected row goes to the source as a mission index without passing through the panel's
// records, so the name fits only while the list shows missions in the source's order.
void CController5001D::AddressMissionInChat(const S_BINDING_ENTRY& entry)
{
    CUIElement* panel = NamedPanel(entry);
    const CUIListView* list = panel ? PanelListView(*panel) : nullptr;
    if (list == nullptr)
        return;
    const wchar_t* name = GetRaidMissionSource().GetMissionName(list->GetSelectedRow());
    if (name == nullptr)
        return;
    // The chat window takes the name while the message is handled; the copy keeps it whole.
    const std::wstring copy = name;
    S_TASK_MESSAGE message(kTaskHudPanel30009, TASK_KIND_DATA, kChatNameCommand,
                           reinterpret_cast<TaskPayloadWord>(copy.c_str()));
    SendTaskMessage(message);
}

// Turns a used control into an action. The numbers here are those of the input bindings and are
// separate from what Fill does under the same number: input 0x04 notifies 0x06, which shows the
// message box, while Fill's 0x04 enables a button.
int CController5001D::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    switch (entry.nBindingId - B(0)) {
    case 0x01:
        m_nAction = 1;
        Notify(B(0x01), 1);
        break;
    case 0x02: SendChoice(entry); break;
    case 0x03:
        // The named panel serves merely as a condition here: the request carries no data from it,
        // but is not sent when the panel cannot be found.
        if (NamedPanel(entry) != nullptr)
            SendRequest(kRequestCancel, REPLY_CANCEL, 0);
        break;
    case 0x04: Notify(B(0x06), 1); break;
    case 0x05: AddressMissionInChat(entry); break;
    case 0x06: SelectMission(entry); break;
    case 0x07: Apply(entry); break;
    case 0x08: NotifyAll({0x02, 0x16}); break;
    case 0x0A:
        if (NamedPanel(entry) != nullptr)
            Notify(B(0x04), 1);
        break;
    case 0x0B: Notify(B(0x0B), 1); break;
    case 0x0C:
        // The rebuild behind 0x08 has to run before the selection is read, because SelectMission
        // takes the key from the records that the rebuild replaces.
        Notify(B(0x08), 1);
        SelectMission(entry);
        break;
    case 0x0D:
    case 0x0E: Notify(B(0x22), 1); break;
    case 0x0F: Notify(B(0x23), 1); break;
    case 0x10:
    case 0x11: Notify(B(0x24), 1); break;
    case 0x12: NotifyAll({0x25, 0x29}); break;
    // Switches the score filter and refills through 0x27, which leaves the window's visibility
    // alone. Input 0x13 lists all kinds, and 0x14 goes back to kinds 3 and 4.
    case 0x13:
        m_nShowAll = 1;
        Notify(B(0x27), 1);
        break;
    case 0x14:
        m_nShowAll = 0;
        Notify(B(0x27), 1);
        break;
    default:
        break;
    }
    return 1;
}

void CController5001D::UpdateState()
{
    const IRaidMissionSource& source = GetRaidMissionSource();
    // The same two time bindings are refreshed by CMD_MATCH_TIME; here they are held back until
    // the match state is at least 2 and its mode is 3.
    if (source.GetMatchState() >= 2 && source.GetMatchMode() == 3)
        NotifyAll({0x1E, 0x1F});
}

void CController5001D::FillTime(CUIElement& control)
{
    const IRaidMissionSource& source = GetRaidMissionSource();
    const float t = source.GetRemainingTime();
    const float total = source.GetTotalTime();
    // The test on the total prevents a division by zero before a time is known. The warning begins
    // strictly below a quarter: of 600 seconds, 149 is low and 150 is not.
    const bool low = total > 0.0f && t / total < 0.25f;
    if (control.GetTypeCode() == UI_CONTROL_LABEL) {
        auto& label = static_cast<CUILabel&>(control);
        wchar_t text[kTextUnits] = {};
        // Splits the seconds into minutes and a remainder, so 125 gives 2 and 5. The minutes are
        // passed as a floating value and the seconds as an integer, which anyone changing the call
        // must keep in step with the text's format.
        FormatText(text, kTextUnits, OrEmpty(GetText3(1174)), std::floor(t / 60.0f),
                   static_cast<int32_t>(std::floor(t)) % 60);
        label.SetText(text);
        label.SetTextColour(CColor32::FromArgb(low ? kLowTime : kWhite));
    } else if (control.GetTypeCode() == UI_CONTROL_GAUGE) {
        auto& gauge = static_cast<CUIGauge&>(control);
        gauge.SetMaxFloat(total);
        gauge.SetValueFloat(t);
        gauge.SetBackgroundSkin(g_UIImageTable.GetFrameSkin(low ? kSkinLow : kSkinNormal));
    }
}

// Writes the state of one binding into one control. Several cases check the type code before
// casting, since a window may bind any control to a number; a control of the wrong type is then
// left as it is. Cases that write conditionally keep the earlier content when the condition fails.
void CController5001D::Fill(CUIElement& control, int32_t n)
{
    const IRaidMissionSource& source = GetRaidMissionSource();
    const int32_t state = source.GetApplicationState();
    const uint16_t mission = source.GetAppliedMission();
    const bool leader = source.IsRaid() && source.IsRaidLeader();
    const int32_t type = control.GetTypeCode();
    wchar_t text[kTextUnits] = {};
    S_RAID_RESULT_BLOCK block;
    switch (n) {
    case 0x01:
    case 0x02:
    case 0x0A:
        SetEnabled(control, false);
        break;
    // Only ever enables: when the player does not lead the raid, the button keeps its present
    // state. Case 0x09 works the same way, while 0x01, 0x02 and 0x0A only disable.
    case 0x04:
        if (leader)
            SetEnabled(control, true);
        break;
    case 0x06:
        if (type == UI_CONTROL_MESSAGE_BOX && state != 0) {
            control.SetVisible(true);
            control.CenterInParent();
        }
        break;
    case 0x07: SetEnabled(control, state != 0); break;
    case 0x08:
        // The mission row source is rebuilt whatever the match's mode.
        if (type == IMatchingRowHolder::kTypeCode)
            if (auto* holder = dynamic_cast<IMatchingRowHolder*>(&control))
                if (CMatchingRowSource* rows = holder->GetMatchingRowSource())
                    rows->Rebuild();
        break;
    case 0x09:
        if (source.IsChoiceOpen())
            SetEnabled(control, true);
        break;
    case 0x0B: SetEnabled(control, true); break;
    case 0x0C: {
        static const int32_t kStateTexts[] = {0, 1143, 1144, 1145, 1227};
        // The range check guards the array, whose slot 0 is a filler; state 0 and unknown states
        // clear the label.
        SetLabel(control, state >= 1 && state <= 4 ? OrEmpty(GetText3(kStateTexts[state])) : L"");
        break;
    }
    case 0x0D:
        // State 0 clears the label, but an application without a mission or without a table row
        // keeps the earlier text. Case 0x0E follows the same pattern.
        if (state == 0) {
            SetLabel(control, L"");
        } else if (mission != 0) {
            const CTableRowRef row = FindKeyedTableRow(kMissionNameTable, mission);
            if (row.IsValid()) {
                FormatText(text, kTextUnits, OrEmpty(GetText3(1136)), row.GetText(0).c_str());
                SetLabel(control, text);
            }
        }
        break;
    case 0x0E:
        if (state == 0) {
            SetLabel(control, L"");
        } else if (mission != 0) {
            const CTableRowRef row = FindKeyedTableRow(kMissionTableId, mission);
            if (row.IsValid()) {
                FormatText(text, kTextUnits, OrEmpty(GetText3(1138)), row.GetInt(11), row.GetInt(10));
                SetLabel(control, text);
            }
        }
        break;
    case 0x0F:
        if (type == UI_CONTROL_IMAGE_BUTTON) {
            auto& button = static_cast<CUIImageButton&>(control);
            // Emptied first, so that a missing application, a missing row or a side outside 2 to 4
            // does not leave the previous mission's icon standing.
            button.SetIcon(g_EmptyUIImage);
            const CTableRowRef row =
                state != 0 && mission != 0 ? FindKeyedTableRow(kMissionTableId, mission) : CTableRowRef();
            const int32_t side = row.IsValid() ? static_cast<int16_t>(row.GetInt(5)) : 0;
            if (side >= 2 && side <= 4)
                button.SetIconById(kFirstSideImage + side);
        }
        break;
    case 0x10:
        // The text buffer starts empty, so without an application or a raid the label is cleared
        // by the same call that otherwise sets the name.
        if (state != 0 && source.IsRaid())
            FormatText(text, kTextUnits, OrEmpty(GetText3(1141)), OrEmpty(source.GetOwnPartyHeadName()));
        SetLabel(control, text);
        break;
    // The leader's buttons follow the application state: 0x11 works in state 0, 0x14 in state 1,
    // and 0x13 in any state but 0 and 4. In state 2, for example, 0x13 alone is enabled.
    case 0x11: SetEnabled(control, leader && state == 0); break;
    case 0x12: SetEnabled(control, m_nAction != 0); break;
    case 0x13: SetEnabled(control, leader && state != 0 && state != 4); break;
    case 0x14: SetEnabled(control, leader && state == 1); break;
    case 0x15:
        // The reset flag is used up by the first list view filled, so later mission pages do not
        // throw the player back to the top row.
        if (type == UI_CONTROL_LIST_VIEW && m_nListReset) {
            auto& list = static_cast<CUIListView&>(control);
            list.ScrollToRow(0);
            list.SelectAndScroll(0, true, true);
            m_nListReset = 0;
        }
        break;
    case 0x16:
    case 0x17: SetEnabled(control, source.GetMissionCount() > 0); break;
    case 0x18:
    case 0x19:
    case 0x1A:
        if (type == UI_CONTROL_IMAGE_BUTTON) {
            // The bindings run against the source's index: 0x18 shows side 2, 0x19 side 1 and 0x1A
            // side 0.
            const int32_t side = source.GetSide(2 - (n - 0x18));
            if (side >= 2 && side <= 4)
                static_cast<CUIImageButton&>(control).SetIconById(kFirstSideImage + side);
            else
                static_cast<CUIImageButton&>(control).SetIcon(g_EmptyUIImage);
        }
        break;
    case 0x1B: {
        const int32_t value = source.GetNoticeValue();
        if (type == UI_CONTROL_IMAGE_BUTTON && value >= 1 && value <= 4)
            static_cast<CUIImageButton&>(control).SetIconById(kFirstSideImage + value);
        break;
    }
    case 0x1C: SetNumberText(control, 1257, source.GetNoticeWordB()); break;
    case 0x1D: SetNumberText(control, 1258, source.GetNoticeWordA()); break;
    case 0x1E: FillTime(control); break;
    case 0x1F:
        if (type == UI_CONTROL_LABEL) {
            const float total = source.GetTotalTime();
            const bool low = total > 0.0f && source.GetRemainingTime() / total < 0.25f;
            static_cast<CUILabel&>(control).SetTextColour(CColor32::FromArgb(low ? kLowTime : kWhite));
        }
        break;
    case 0x22:
    case 0x26:
        // One number of each pair comes from input and toggles the window, the other comes from
        // data and only refills it. Cases 0x24 and 0x27 do the same for the score window.
        if (source.GetMatchMode() == 3 && type == CLinkListWindow::kTypeCode)
            if (auto* window = dynamic_cast<CLinkListWindow*>(&control))
                ToggleOrFill(*window, n == 0x26);
        break;
    case 0x24:
    case 0x27:
        if (source.GetMatchMode() == 3 && type == CCategory38Window::kTypeCode)
            if (auto* window = dynamic_cast<CCategory38Window*>(&control))
                ToggleOrFill(*window, n == 0x27);
        break;
    case 0x23:
    case 0x25:
        if (type == UI_CONTROL_CHECK_BOX)
            static_cast<CUITextButton&>(control).SetCheckedQuiet(false);
        break;
    case 0x2B: {
        source.GetResult(block);
        const CTableRowRef row = FindKeyedTableRow(kResultTextTable, block.nKey);
        // The text is used only if the row's first column is 1; any other row leaves the label as
        // it was.
        if (row.IsValid() && row.GetInt(0) == 1)
            SetLabel(control, row.GetText(1).c_str());
        break;
    }
    case 0x4C:
        source.GetResult(block);
        FormatText(text, kTextUnits, OrEmpty(GetText3(1321)), std::floor(block.nDuration / 60.0f),
                   static_cast<int32_t>(block.nDuration % 60));
        SetLabel(control, text);
        break;
    case 0x4D:
    case 0x4F:
    case 0x51: {
        source.GetResult(block);
        // The applied mission's row names a bonus row, and a column of that row says whether the
        // bonus exists for this mission. A zero column or a missing row shows text 519 in place of
        // the number, which keeps a bonus of 0 apart from one that is not offered.
        const CTableRowRef missionRow = FindKeyedTableRow(kMissionTableId, source.GetAppliedMission());
        const CTableRowRef bonusRow =
            missionRow.IsValid() ? FindKeyedTableRow(kBonusTable, missionRow.GetInt(15)) : CTableRowRef();
        // The columns run opposite to the bonuses: A is checked in column 2, B in column 1 and C
        // in column 0.
        const int column = n == 0x4D ? 2 : n == 0x4F ? 1 : 0;
        const uint8_t bonus = n == 0x4D ? block.nBonusA : n == 0x4F ? block.nBonusB : block.nBonusC;
        if (bonusRow.IsValid() && bonusRow.GetInt(column) != 0)
            SetNumberText(control, 1325, bonus);
        else if (type == UI_CONTROL_NUMBER_LABEL || type == UI_CONTROL_LABEL)
            static_cast<CUILabel&>(control).SetText(OrEmpty(GetText3(519)));
        break;
    }
    case 0x4E:
    case 0x50:
    case 0x56:
    case 0x57:
    case 0x58:
    case 0x59: {
        source.GetResult(block);
        // The binding order differs from the array order: 0x56 shows value 3 and 0x57 shows value
        // 2, so the index cannot be computed from the number.
        const int index = n == 0x4E ? 0 : n == 0x50 ? 1 : n == 0x56 ? 3 : n == 0x57 ? 2 : n == 0x58 ? 4 : 5;
        if (type == UI_CONTROL_NUMBER_LABEL)
            static_cast<CUINumberLabel&>(control).SetValue(block.anValues[index]);
        break;
    }
    case 0x52:
        source.GetResult(block);
        FormatText(text, kTextUnits, OrEmpty(GetText3(1306)), static_cast<int32_t>(block.nExtra));
        SetLabel(control, text);
        break;
    case 0x53:
        source.GetResult(block);
        if (type == UI_CONTROL_NUMBER_LABEL) {
            auto& label = static_cast<CUINumberLabel&>(control);
            // A penalty is stored as a positive amount and shown negative in red, so 15 appears as
            // -15; zero stays white. The colour is set both ways because the label is reused
            // between results.
            label.SetValue(block.nPenalty > 0 ? -static_cast<int32_t>(block.nPenalty) : 0);
            label.SetTextColour(CColor32::FromArgb(block.nPenalty > 0 ? kPenaltyColour : kWhite));
        }
        break;
    case 0x54:
        if (type == UI_CONTROL_NUMBER_LABEL)
            static_cast<CUINumberLabel&>(control).SetUnsignedValue(static_cast<uint32_t>(m_nTotal));
        break;
    case 0x55:
        // A grade outside 1 to 5 has no entry in the table and leaves the image unchanged.
        if (m_nGrade >= 1 && m_nGrade <= 5)
            if (auto* image = dynamic_cast<CUIImage*>(&control)) {
                image->SetImageById(kGrades[m_nGrade - 1].image);
                image->SetControlColour(kGrades[m_nGrade - 1].colour);
            }
        break;
    case 0x5A:
        if (type == UI_CONTROL_LIST_VIEW) {
            auto& list = static_cast<CUIListView&>(control);
            // Makes the list exactly as high as its shown rows plus its margins, using the list's
            // own row pitch. Cases 0x5B and 0x5C assume 22 per row instead, so a changed pitch
            // must be carried over there for the images to line up.
            list.SetSize(CUIPoint(442.0f, ResultRows() * list.GetPitch() + list.GetMarginTop() + list.GetMarginBottom()));
        }
        break;
    case 0x5B:
        // Moves this image down with the row count: five rows put it at 22 * 5 + 104 = 214, and
        // the image of 0x5C becomes 22 * 5 + 272 = 382 high.
        if (type == UI_CONTROL_IMAGE)
            control.SetPosition(CUIPoint(0.0f, 22.0f * ResultRows() + 104.0f));
        break;
    case 0x5C:
        if (type == UI_CONTROL_IMAGE)
            control.SetSize(CUIPoint(442.0f, 22.0f * ResultRows() + 272.0f));
        break;
    default:
        break;
    }
}

// Refills the window without changing its visibility when data has changed; otherwise it closes an
// open window, or fills a closed one before showing it so that it does not appear with old
// content.
void CController5001D::ToggleOrFill(CLinkListWindow& window, bool fillOnly)
{
    if (fillOnly) {
        window.Fill();
    } else if (window.IsVisible()) {
        window.Hide();
    } else {
        window.Fill();
        window.Show();
    }
}

void CController5001D::ToggleOrFill(CCategory38Window& window, bool fillOnly)
{
    if (fillOnly) {
        // The filter flag belongs to the controller and not the window, so closing and opening the
        // window again keeps the player's choice until the next activation.
        window.Fill(m_nShowAll != 0);
    } else if (window.IsVisible()) {
        window.Hide();
        Notify(B(0x29), 1);
    } else {
        window.Fill(m_nShowAll != 0);
        window.Show();
        Notify(B(0x28), 1);
    }
}

void CController5001D::Notify(int32_t bindingId, int force)
{
    // A bound control keeps what its window gave it until the controller notifies it.
    if (!force)
        return;
    // A binding with no registered controls is normal, as its window may not exist; the notice is
    // then dropped, and the state has to be notified again once the window is there.
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!found)
        return;
    // A window's fill notifies further bindings, so the list is walked as it was at the start.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    // Fill expects the number relative to B(0), so Binding must map numbers to consecutive ids for
    // this subtraction to give back the number that was passed to B.
    for (const S_UI_BINDING_REF& ref : controls)
        Fill(*ref.pControl, bindingId - B(0));
}

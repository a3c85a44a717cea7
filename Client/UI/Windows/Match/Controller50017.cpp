/*
 * Connects the match state behind GetMatchControllerSource() to the controls bound to this
 * controller. Bus events arrive as task messages; OnCommand answers them by showing a notice or by
 * notifying binding numbers, and Notify passes the controls bound to a number to Fill, which reads
 * the source afresh rather than trusting the message. Beside this runs a bounded message queue:
 * QueueMessage fills it, UpdateState ages it with the frame time, and binding 0x0A draws its head.
 * SubscribeEvents has to run before events reach the controller, and Activate starts each showing
 * with an empty queue.
 */
#include "Client/UI/Windows/Match/Controller50017.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/Base/GameClock.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/Match/MatchControllerSource.h"

#include <cmath>
#include <cwchar>

namespace {

// Size in wide characters of the stack buffers used for formatting, terminator included.
constexpr int kTextUnits = 512;
constexpr uint32_t kSideNameTable = 0x593F9347u;
constexpr uint32_t kMessageTable1 = 0x74B10920u;
constexpr uint32_t kResultTable = 0xEC16E2FAu;
constexpr uint32_t kReasonTable = 0xC9179539u;
constexpr uint32_t kNameTable = 0xD12EA0A9u;
constexpr int kEventTextList = 1173;
constexpr int kUnknownSideText = 385;
// Names of the name table are joined from two columns of at most 7 characters each.
constexpr size_t kNamePartUnits = 7;
constexpr int kStartImage = 1864;
constexpr int kStartSound = 906;

// Numbers such as 0x0A in this file are offsets. Fill gets the offset back as bindingId - B(0), so
// Binding must stay a plain addition of a constant base.
constexpr int32_t B(int32_t n)
{
    return CController50017::Binding(n);
}

// CopyText takes a std::wstring, which must not be built from a null pointer, so looked-up texts
// pass through here first.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// Copies at most the smaller of most and capacity - 1 characters and terminates the result:
// "ABCDE" into a buffer of 4 becomes "ABC". The default for most is the largest size_t, which
// means no limit beyond the buffer. A capacity of 0 writes nothing, not even the terminator.
void CopyText(wchar_t* out, size_t capacity, const std::wstring& text, size_t most = static_cast<size_t>(-1))
{
    if (capacity == 0)
        return;
    size_t n = text.size() < most ? text.size() : most;
    if (n >= capacity)
        n = capacity - 1;
    std::wmemcpy(out, text.c_str(), n);
    out[n] = L'\0';
}

// Whole minutes, rounded up.
int32_t Minutes(float seconds)
{
    // 60.0 seconds gives 1, 60.5 gives 2 and 0.5 still gives 1, so a countdown reads 0 only when
    // no time is left.
    return static_cast<int32_t>(std::ceil(seconds / 60.0f));
}

// The type code decides the cast, because static_cast checks nothing at run time. A control of
// another type is left as it is.
void SetLabelText(CUIElement& control, const wchar_t* text)
{
    const int32_t type = control.GetTypeCode();
    if (type == UI_CONTROL_LABEL)
        static_cast<CUILabel&>(control).SetText(text);
    else if (type == UI_CONTROL_EDIT_BOX)
        static_cast<CUIEditBox&>(control).SetEditText(text);
}

// A number label, number edit box or gauge: a value; a gauge takes the pair's sum as maximum.
void SetNumber(CUIElement& control, int32_t value, int32_t other)
{
    switch (control.GetTypeCode()) {
    case UI_CONTROL_NUMBER_LABEL:
        static_cast<CUINumberLabel&>(control).SetValue(value);
        break;
    case UI_CONTROL_NUMBER_EDIT_BOX:
        static_cast<CUINumberEditBox&>(control).SetInt(value);
        break;
    case UI_CONTROL_GAUGE: {
        auto& gauge = static_cast<CUIGauge&>(control);
        const int32_t sum = value + other;
        // For 30 against 10 the gauge gets maximum 40 and value 30. With both at 0 the maximum
        // becomes 1 and the value 0, which draws an empty gauge and avoids a zero range.
        gauge.SetMax(sum != 0 ? sum : 1);
        gauge.SetValue(sum != 0 ? value : 0);
        break;
    }
    default:
        break;
    }
}

// Callers cast to CUIGauge when this holds, so both type codes must belong to classes that derive
// from it.
bool IsGaugeType(int32_t type)
{
    return type == UI_CONTROL_GAUGE || type == UI_CONTROL_SLIDER;
}

// Side 1 shares skin 224 with every id outside 2 to 4.
int32_t ScoreSkin(int32_t sideId)
{
    switch (sideId) {
    case 2: return 220;
    case 3: return 225;
    case 4: return 221;
    default: return 224;
    }
}

} // namespace

CController50017::CController50017() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
    m_Messages.Clear();
}

// Gives null for an id other than kControllerId. The object comes from plain new and is not kept
// here, so whoever receives it has to manage its lifetime.
CUIController* MakeController50017(int32_t controllerId)
{
    return controllerId == CController50017::kControllerId ? new CController50017() : nullptr;
}

// The cast gives null for a null pointer and also for a controller of another class, so callers
// must test the result.
CController50017* FindController50017()
{
    return dynamic_cast<CController50017*>(g_UIControllerManager.GetController(CController50017::kControllerId));
}

// Each row turns a bus event into a data message for this controller, with the command as its sub
// id. Commands without a case in OnCommand, such as the group ones, go on to OnEntryCommand, so a
// new row needs a handler in one of the two.
void CController50017::SubscribeEvents()
{
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventMatchPhase, CMD_PHASE}, {kEventMatchScores, CMD_SCORES}, {kEventMatchCountdown, CMD_TIME},
        {kEventMatchRecord, CMD_RECORD}, {kEventMatchSideChanged, CMD_SIDE_CHANGED},
        {kEventMatchSubject, CMD_SUBJECT}, {kEventMatchPlace, CMD_PLACE}, {kEventMatchResult, CMD_RESULT},
        {kEventMatchSeconds, CMD_SECONDS}, {kEventMatchPairs, CMD_PAIRS}, {kEventMatchKind6, CMD_KIND6},
        {kEventMatchNotice23, CMD_RESET_CHOICE}, {kEventMatchEvent, CMD_EVENT},
        {kEventMatchRecordDone, CMD_RECORD_DONE}, {kEventMatchTargetChanged, CMD_TARGET},
        {kEventOwnStateChanged, CMD_OWN_STATE}, {kEventCarrierBoarded, CMD_GROUP_JOINED},
        {kEventCarrierSeatTaken, CMD_GROUP_CHANGED}, {kEventCarrierSeatLeft, CMD_GROUP_LEFT},
        {kEventCarrierOccupant, CMD_GROUP_MEMBER}, {kEventCarrierPhase2, CMD_GROUP_COUNTDOWN},
        {kEventCarrierPhase3, CMD_GROUP_SOUND}, {kEventCarrierPhase4, CMD_GROUP_COUNTDOWN2},
        {kEventCarrierPhase1, CMD_GROUP_ENDED},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, row.command), 1);
    BuildLists();
    // Made once and kept if this runs again; OnDestroy releases it.
    if (!m_pGroup)
        m_pGroup = std::make_unique<CMatchGroupSource>();
}

void CController50017::Activate()
{
    // The state is cleared before the base class activates, so nothing the base triggers can see
    // old messages or an old choice. A pending leave request is not touched here; the leave reply,
    // CMD_OWN_STATE and ClearPending end it.
    m_nChoice = CHOICE_NONE;
    m_nBusy = 0;
    m_anListFilled[0] = m_anListFilled[1] = 0;
    m_Messages.Clear();
    m_fMessageTimer = 0.0f;
    CUIController::Activate();
}

void CController50017::Deactivate()
{
    m_anListFilled[0] = m_anListFilled[1] = 0;
    CUIController::Deactivate();
}

void CController50017::OnDestroy()
{
    m_ListA.clear();
    m_ListB.clear();
    m_pGroup.reset();
    CUIController::OnDestroy();
}

// Fills in the order given. A number may be repeated only if its fill gives the same result twice,
// which is not true of 0x34, since that one toggles.
void CController50017::NotifyAll(std::initializer_list<int32_t> ns)
{
    for (int32_t n : ns)
        Notify(B(n), 1);
}

// Result 1 shows nothing. Other results are looked up as indexed texts, and a text of kind 2
// passes 2 to ShowError while the rest pass 1.
void CController50017::ShowReplyError(int32_t result)
{
    if (result != 1)
        ShowError(OrEmpty(GetIndexedText(result)), GetIndexedKind(result) == 2 ? 2 : 1);
}

void CController50017::ShowInformation(int32_t textId)
{
    ShowInfo(OrEmpty(GetText3(textId)), 1);
}

// ---- Messages ----

bool CController50017::IsMessageSuppressed(int32_t type, int32_t value) const
{
    // A message whose row exists but whose text column is empty is not queued.
    const IMatchControllerSource& source = GetMatchControllerSource();
    // Stays invalid until a case looks up a row. Types without a case, 0 and 5 among them, return
    // false and are therefore queued.
    CTableRowRef row;
    int column = 0;
    switch (type) {
    case 1:
        row = FindKeyedTableRow(kMessageTable1, value);
        column = 0;
        break;
    case 2:
        // FormatMessage tests mode and state again when the text is made, because both can change
        // while the message waits.
        if (source.GetMode() != 3 || source.GetMatchState() <= 1)
            return false;
        row = FindKeyedTableRow(kScoreTableId, value);
        column = 1;
        break;
    case 3:
    case 4:
        row = FindKeyedTableRow(kScoreTableId, value);
        column = type == 3 ? 2 : 3;
        break;
    default:
        return false;
    }
    // A missing row also gives false, so such a message takes its place in the queue, although
    // FormatMessage then has no text for it.
    return row.IsValid() && row.GetText(column).empty();
}

void CController50017::QueueMessage(int32_t type, int32_t value)
{
    if (IsMessageSuppressed(type, value))
        return;
    if (!m_Messages.Push(type, value)) {
        // Full: the oldest message makes room.
        m_Messages.Pop();
        m_Messages.Push(type, value);
    }
    // An empty queue leaves the timer at 0, so the first message takes the second branch, gets 5
    // seconds and is shown at once. If another arrives with 4 seconds left, the head is cut to 3
    // so that the queue moves on; if it arrives with 2.5 left, the timer goes back to 5.
    if (m_fMessageTimer > 3.0f) {
        m_fMessageTimer = 3.0f;
    } else {
        m_fMessageTimer = 5.0f;
        if (m_Messages.Count() == 1)
            ShowHeadMessage();
    }
    Notify(B(0x0A), 1);
}

// Shows the head as a notice, apart from the line drawn through binding 0x0A. Both the return
// value and the text are tested, because FormatMessage can succeed with an empty text.
void CController50017::ShowHeadMessage()
{
    if (m_Messages.IsEmpty())
        return;
    wchar_t text[kTextUnits] = {};
    if (FormatMessage(m_Messages.Head().nType, m_Messages.Head().nValue, text, kTextUnits) && text[0] != L'\0')
        ShowInfo(text, 1);
}

void CController50017::SideName(int32_t sideId, wchar_t* out, size_t capacity) const
{
    // Only ids 1 to 4 are looked up. Any other id gets an empty row reference and so ends, like a
    // missing row, in the unknown-side text.
    const CTableRowRef row = sideId >= 1 && sideId <= 4 ? FindKeyedTableRow(kSideNameTable, sideId) : CTableRowRef();
    if (row.IsValid())
        CopyText(out, capacity, row.GetText(0));
    else
        CopyText(out, capacity, OrEmpty(GetText3(kUnknownSideText)));
}

void CController50017::ReasonAndName(int32_t value, wchar_t* reason, size_t reasonCapacity, wchar_t* name,
                                     size_t nameCapacity) const
{
    // Both outputs are emptied first because the two lookups below are independent: either can
    // fail and leave its own text empty without affecting the other.
    CopyText(reason, reasonCapacity, L"");
    CopyText(name, nameCapacity, L"");
    const CTableRowRef reasonRow = FindKeyedTableRow(kReasonTable, value);
    if (reasonRow.IsValid()) {
        // Column 1 of the reason row is itself a key into the side-name table, so the text
        // returned as the reason is a side's name.
        const CTableRowRef sideRow = FindKeyedTableRow(kSideNameTable, reasonRow.GetInt(1));
        if (sideRow.IsValid())
            CopyText(reason, reasonCapacity, sideRow.GetText(0));
    }
    const CTableRowRef nameRow = FindKeyedTableRow(kNameTable, value);
    if (nameRow.IsValid()) {
        // Each column is cut on its own before joining: parts of 9 and 3 characters give 7 + 3 =
        // 10, and the result never passes 14.
        const std::wstring joined =
            nameRow.GetText(0).substr(0, kNamePartUnits) + nameRow.GetText(1).substr(0, kNamePartUnits);
        CopyText(name, nameCapacity, joined);
    }
}

// Builds the text for a queued type and value from the current tables and match state. On failure
// it returns false with an empty string in out, provided there is a buffer to write to, so a
// caller may use the buffer without testing the result, as FillMessageLine does.
bool CController50017::FormatMessage(int32_t type, int32_t value, wchar_t* out, size_t capacity) const
{
    if (out == nullptr || capacity == 0)
        return false;
    out[0] = L'\0';
    const IMatchControllerSource& source = GetMatchControllerSource();
    switch (type) {
    case 0:
        // Codes 8 to 18 map to list entries 0 to 10, so code 12 reads entry 4. The list's own
        // parameter serves as the entry count and refuses codes that a shorter list does not
        // cover.
        if (value < 8 || value > 18 || value - 8 >= GetTextParam3(kEventTextList))
            return false;
        CopyText(out, capacity, GetListText3(kEventTextList, value - 8));
        return true;
    case 1: {
        const CTableRowRef row = FindKeyedTableRow(kMessageTable1, value);
        if (!row.IsValid())
            return false;
        CopyText(out, capacity, row.GetText(0));
        return true;
    }
    case 2: {
        if (source.GetMode() != 3 || source.GetMatchState() <= 1)
            return false;
        const CTableRowRef row = FindKeyedTableRow(kScoreTableId, value);
        if (!row.IsValid())
            return false;
        FormatText(out, capacity, OrEmpty(GetText3(1310)), row.GetText(1).c_str());
        return true;
    }
    case 3:
    case 4: {
        const CTableRowRef row = FindKeyedTableRow(kScoreTableId, value);
        if (!row.IsValid())
            return false;
        CopyText(out, capacity, row.GetText(type == 3 ? 2 : 3));
        return true;
    }
    case 5: {
        wchar_t reason[kTextUnits] = {};
        wchar_t name[kTextUnits] = {};
        ReasonAndName(value, reason, kTextUnits, name, kTextUnits);
        FormatText(out, capacity, OrEmpty(GetText3(1407)), reason, name);
        return true;
    }
    default:
        return false;
    }
}

// Codes 8 to 19 wait their turn in the queue, while 20 and 21 are shown at once as notices and
// bypass it. Other codes are ignored.
void CController50017::OnMatchEvent()
{
    const S_MATCH_EVENT_VIEW event = GetMatchControllerSource().GetEvent();
    wchar_t reason[kTextUnits] = {};
    wchar_t name[kTextUnits] = {};
    wchar_t text[kTextUnits] = {};
    if (event.nCode >= 8 && event.nCode <= 18) {
        QueueMessage(0, event.nCode);
    } else if (event.nCode == 19) {
        QueueMessage(5, event.anValues[0]);
    } else if (event.nCode == 20) {
        ReasonAndName(event.anValues[0], reason, kTextUnits, name, kTextUnits);
        // The durations (the record's third and fifth words) are in units of 100 ns.
        const int32_t first = static_cast<int32_t>(static_cast<uint32_t>(event.anValues[1]) / 10000000u);
        // The unsigned casts keep words of 2^31 and above from turning negative. 300000000 gives
        // 30 seconds, and the largest possible word gives 429.
        const int32_t second = static_cast<int32_t>(static_cast<uint32_t>(event.anValues[3]) / 10000000u);
        FormatText(text, kTextUnits, OrEmpty(GetText3(1408)), reason, name, first, second);
        ShowInfo(text, 1);
    } else if (event.nCode == 21) {
        ReasonAndName(event.anValues[0], reason, kTextUnits, name, kTextUnits);
        FormatText(text, kTextUnits, OrEmpty(GetText3(1409)), reason, name);
        ShowInfo(text, 1);
    }
}

// Takes one frame's time off the message timer, so it has to run once per frame. While the match
// state is 0 it returns at once and waiting messages do not age.
void CController50017::UpdateState()
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    if (source.GetMatchState() == 0)
        return;
    const int32_t minutes = Minutes(source.GetRemainingTime());
    // The time controls are refilled only when the rounded minute changes, not on every frame.
    if (minutes != m_nShownMinutes) {
        m_nShownMinutes = minutes;
        Notify(B(0x01), 1);
    }
    if (m_Messages.IsEmpty())
        return;
    m_fMessageTimer -= g_afFrameDelta[0];
    if (m_fMessageTimer < 0.0f) {
        m_Messages.Pop();
        if (m_Messages.IsEmpty()) {
            m_fMessageTimer = 0.0f;
        } else {
            // The count is taken after the pop: with one or two messages left the new head gets 5
            // seconds, with three or more it gets 3, so a long queue drains faster.
            m_fMessageTimer = m_Messages.Count() < 3 ? 5.0f : 3.0f;
            ShowHeadMessage();
        }
    }
    // Needed on every frame while messages remain, since the fade is computed from the timer. It
    // also runs right after the last pop, and that call hides the line.
    Notify(B(0x0A), 1);
}

// ---- Start, music, result ----

void CController50017::ShowStartBanner()
{
    GetMatchControllerSource().ShowScreenImage(kStartImage);
    PlayUISound(kStartSound, false);
}

void CController50017::PlayMatchMusic()
{
    IMatchControllerSource& source = GetMatchControllerSource();
    // The name is used only as a test that there is a named actor. The track then depends on
    // whether that actor is on the player's own side (46) or not (47).
    if (source.GetNamedActorName() == nullptr || !source.IsNamedActorKind4())
        return;
    source.PlayMusic(source.GetNamedActorSide() == source.GetOwnSide() ? 46 : 47);
}

void CController50017::ShowResult()
{
    IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t kind = source.GetResultKind();
    const int32_t own = source.GetOwnSide();
    // Kinds 3 and 7 favour side 1, kinds 4 and 6 side 2. With kind 3, a player on side 1 gets
    // picture 1860 and track 48, and one on side 2 gets 1861 and 49. An own side other than 1 or 2
    // gets nothing for these kinds, while 5 and 8 do not look at the side at all.
    const bool winA = kind == 3 || kind == 7;
    const bool winB = kind == 4 || kind == 6;
    if ((winA && own == 1) || (winB && own == 2)) {
        source.ShowScreenImage(1860);
        source.PlayMusic(48);
    } else if ((winA && own == 2) || (winB && own == 1)) {
        source.ShowScreenImage(1861);
        source.PlayMusic(49);
    } else if (kind == 5 || kind == 8) {
        // The picture goes up first: the music player's lock is never held across a UI call.
        source.ShowScreenImage(kind == 5 ? 1862 : 1863);
        source.PlayMusicLocked(50);
    }
}

void CController50017::ShowSideMessage()
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t mode = source.GetMode();
    const int32_t own = source.GetOwnSide();
    if (mode == 2) {
        if (own == 1)
            ShowInformation(1230);
        else if (own == 2)
            ShowInformation(1231);
    } else if (mode == 1 && (own == 1 || own == 2)) {
        wchar_t name[kTextUnits] = {};
        wchar_t text[kTextUnits] = {};
        // Side numbers count from 1 but GetSide takes an index from 0. The enclosing test limits
        // own to 1 or 2, which keeps the index in range.
        SideName(source.GetSide(own - 1).nId, name, kTextUnits);
        FormatText(text, kTextUnits, OrEmpty(GetText3(own == 1 ? 896 : 897)), name);
        ShowInfo(text, 1);
    }
}

void CController50017::ShowSubjectMessage(int32_t textId)
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    // The second name is preferred, and the named actor's name stands in when it is null or empty.
    // If that is null as well, no notice appears.
    const wchar_t* name = OrEmpty(source.GetSecondName());
    if (name[0] == L'\0')
        name = source.GetNamedActorName();
    if (name == nullptr)
        return;
    wchar_t text[kTextUnits] = {};
    FormatText(text, kTextUnits, OrEmpty(GetText3(textId)), name);
    ShowInfo(text, 1);
}

// ---- Commands ----

void CController50017::RequestLeave()
{
    if (GetMatchControllerSource().GetMatchState() == 0 || m_nLeavePending != 0)
        return;
    // Set before sending, so that a reply handled during the call would still find the flag and
    // clear it. While it is set, further requests are dropped.
    m_nLeavePending = 1;
    SendRequest(REQUEST_LEAVE, REPLY_LEAVE, false, 0);
}

void CController50017::ResetChoice()
{
    m_nChoice = CHOICE_NONE;
    NotifyAll({0x10, 0x11, 0x12, 0x13});
}

// Only forgets the request on this side; nothing is sent to withdraw it.
void CController50017::ClearPending()
{
    m_nLeavePending = 0;
}

// Messages that are not of the data kind are answered with 1 and otherwise ignored. Commands that
// have no case here are passed to OnEntryCommand, whose result is returned.
int CController50017::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    switch (msg.nSubId) {
    case CMD_TIME: Notify(B(0x01), 1); break;
    case CMD_SCORES: NotifyAll({0x04, 0x05, 0x06}); break;
    case CMD_SECONDS: NotifyAll({0x22, 0x23}); break;
    case CMD_PHASE: {
        NotifyAll({0x00, 0x0B});
        const int32_t state = source.GetMatchState();
        // Outside states 2 and 3 a choice no longer holds, so it is dropped and its controls are
        // refilled; the fills for 0x0E and 0x0F close their windows if they are open.
        if (state != 2 && state != 3) {
            m_nChoice = CHOICE_NONE;
            NotifyAll({0x10, 0x11, 0x12, 0x13, 0x0E, 0x0F, 0x0C, 0x0D});
        }
        if (source.GetStartValue() == 1 && state == 2)
            ShowStartBanner();
        break;
    }
    case CMD_RECORD:
        ShowSideMessage();
        NotifyAll({0x02, 0x03, 0x01, 0x04, 0x05, 0x06});
        // Fill hides every control bound to these fourteen numbers.
        for (int32_t n = 0x26; n <= 0x33; ++n)
            Notify(B(n), 1);
        // Several numbers were already notified above. Their fills depend only on the source, so
        // running them again does no harm.
        NotifyAll({0x02, 0x03, 0x22, 0x23, 0x04, 0x05, 0x35, 0x36, 0x24, 0x25});
        NotifyAll({0x00, 0x0B});
        break;
    case CMD_SIDE_CHANGED:
        Notify(B(0x07), 1);
        PlayMatchMusic();
        break;
    case CMD_PLACE: Notify(B(0x08), 1); break;
    case CMD_TARGET: Notify(B(0x09), 1); break;
    case CMD_SUBJECT: ShowSubjectMessage(769); break;
    case CMD_KIND6: ShowSubjectMessage(1086); break;
    case CMD_RESULT:
        // Modes 2 and 3 skip the result panel but still get the picture and music from ShowResult.
        // Notifying 0x34 flips its window, so it must appear only once in this list.
        if (source.GetMode() != 2 && source.GetMode() != 3)
            NotifyAll({0x22, 0x23, 0x35, 0x36, 0x34, 0x0E, 0x0F});
        ShowResult();
        break;
    case CMD_EVENT: OnMatchEvent(); break;
    case CMD_QUEUE_1:
    case CMD_QUEUE_2:
    case CMD_QUEUE_3:
        // Turns the command into message type 1, 2 or 3, which relies on the three codes being
        // consecutive.
        QueueMessage(msg.nSubId - CMD_QUEUE_1 + 1, static_cast<int32_t>(msg.anParam[0]));
        break;
    case CMD_QUEUE_4: QueueMessage(4, static_cast<int32_t>(msg.anParam[0])); break;
    case CMD_OWN_STATE:
        // The own actor's status also settles a pending leave: once the actor exists and its leave
        // bit is clear, a new request is allowed without waiting for the reply.
        if (m_nLeavePending != 0 && source.HasOwnActor() && (source.GetOwnStatus() & kStatusMatchLeave) == 0u)
            m_nLeavePending = 0;
        break;
    case REPLY_LEAVE:
        if (result == 1)
            ShowError(OrEmpty(GetText3(768)), 1);
        else
            ShowReplyError(result);
        // Cleared whatever the result, so a refused request can be made again.
        m_nLeavePending = 0;
        break;
    default:
        return OnEntryCommand(msg);
    }
    return 1;
}

// ---- Notify ----

void CController50017::Notify(int32_t bindingId, int /*force*/)
{
    // No fill here depends on force: a control bound later is filled at once, like the others.
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        Fill(*control, bindingId - B(0));
}

// Brings one control up to date for binding offset n. The type code is tested before each cast,
// and a control of a type that a case does not serve is left alone. Offsets without a case here,
// such as 0x07 or 0x10, go to FillEntry.
void CController50017::Fill(CUIElement& control, int32_t n)
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t type = control.GetTypeCode();
    const int32_t mode = source.GetMode();
    const int32_t state = source.GetMatchState();
    const S_MATCH_SIDE_VIEW side1 = source.GetSide(0);
    const S_MATCH_SIDE_VIEW side2 = source.GetSide(1);
    wchar_t text[kTextUnits] = {};
    wchar_t name[kTextUnits] = {};
    switch (n) {
    case 0x00:
        // Other modes leave the control's visibility as it is, unlike 0x0B, which follows the
        // state in every mode.
        if (mode == 1 || mode == 2) {
            if (state < 2)
                control.SetVisible(false);
            else if (control.IsHidden())
                control.SetVisible(true);
        }
        break;
    case 0x01: {
        const int32_t minutes = Minutes(source.GetRemainingTime());
        if (type == UI_CONTROL_NUMBER_LABEL || type == UI_CONTROL_NUMBER_EDIT_BOX) {
            SetNumber(control, minutes, 0);
        } else if (IsGaugeType(type)) {
            auto& gauge = static_cast<CUIGauge&>(control);
            // The total is rounded up in the same way as the remaining time, so the gauge is full
            // at the start even when the total is not a whole number of minutes.
            gauge.SetMax(Minutes(source.GetTotalTime()));
            gauge.SetValue(minutes);
        }
        break;
    }
    case 0x02:
    case 0x03: {
        const bool first = n == 0x02;
        const int32_t sideId = first ? side1.nId : side2.nId;
        if (type == UI_CONTROL_LABEL || type == UI_CONTROL_EDIT_BOX) {
            if (mode == 2) {
                SetLabelText(control, OrEmpty(GetText3(first ? 1334 : 1335)));
            } else {
                SideName(sideId, name, kTextUnits);
                FormatText(text, kTextUnits, OrEmpty(GetText3(first ? 517 : 518)), name);
                SetLabelText(control, text);
            }
        } else if (type == UI_CONTROL_IMAGE_BUTTON) {
            auto& button = static_cast<CUIImageButton&>(control);
            if (mode == 2)
                button.SetIconById(first ? 2059 : 2060);
            else
                button.SetIconById(sideId >= 1 && sideId <= 4 ? 1062 + sideId : 1063);
        } else if (type == UI_CONTROL_GAUGE) {
            // Indexed by side id - 1, and the skins do not follow id order: side 2 takes 206 in
            // the first place and 213 in the second.
            static const int32_t kSkins1[] = {204, 206, 207, 205};
            static const int32_t kSkins2[] = {211, 213, 214, 212};
            int32_t skin = first ? 204 : 211;
            if (mode == 2)
                skin = first ? 201 : 210;
            else if (sideId >= 1 && sideId <= 4)
                skin = first ? kSkins1[sideId - 1] : kSkins2[sideId - 1];
            static_cast<CUIGauge&>(control).SetBackgroundSkin(g_UIImageTable.GetFrameSkin(skin));
        }
        break;
    }
    case 0x04:
        // Each score passes the other along so that a gauge can use the sum as its maximum; 0x05
        // is the same pair swapped.
        SetNumber(control, side1.nScore, side2.nScore);
        break;
    case 0x05:
        SetNumber(control, side2.nScore, side1.nScore);
        break;
    case 0x06:
        if (IsGaugeType(type)) {
            auto& gauge = static_cast<CUIGauge&>(control);
            const int32_t sum = side1.nScore + side2.nScore;
            // With no score on either side the gauge stands at 1 of 2, an even split, where
            // SetNumber would show it empty. Scores of 30 and 10 give 30 of 40.
            gauge.SetMax(sum != 0 ? sum : 2);
            gauge.SetValue(sum != 0 ? side1.nScore : 1);
            // Two skins: the gauge's own by side 2's id, and the element's, which the gauge fills
            // from, by side 1's id.
            gauge.SetBackgroundSkin(g_UIImageTable.GetFrameSkin(mode == 2 ? 210 : ScoreSkin(side2.nId)));
            gauge.SetFrameSkin(g_UIImageTable.GetFrameSkin(mode == 2 ? 201 : ScoreSkin(side1.nId)));
        }
        break;
    case 0x0A:
        FillMessageLine(control);
        break;
    case 0x0B:
        control.SetVisible(state >= 2);
        break;
    case 0x0E:
    case 0x0F:
        if (type == UI_CONTROL_WINDOW && control.IsVisible())
            control.SetVisible(false);
        break;
    case 0x22:
    case 0x23: {
        const bool first = n == 0x22;
        // In mode 3 the count from the source replaces side 1's second value, both as the number
        // shown for 0x22 and as the other half of the sum for 0x23.
        const int32_t a = first ? (mode == 3 ? source.GetMode3Count() : side1.nSecond) : side2.nSecond;
        const int32_t b = first ? side2.nSecond : (mode == 3 ? source.GetMode3Count() : side1.nSecond);
        SetNumber(control, a, b);
        break;
    }
    case 0x24:
        if (type == UI_CONTROL_LABEL) {
            FormatText(text, kTextUnits, OrEmpty(GetText3(1118)), source.GetMatchByte(0), source.GetMatchByte(1),
                       OrEmpty(source.GetMatchName()));
            SetLabelText(control, text);
        }
        break;
    case 0x25:
        if (type == UI_CONTROL_LABEL) {
            FormatText(text, kTextUnits, OrEmpty(GetText3(285)), source.GetMatchByte(0));
            SetLabelText(control, text);
        }
        break;
    case 0x34:
        // A toggle: each notification flips the window, so two in a row leave it as it was. In
        // state 0 it does nothing.
        if (type == UI_CONTROL_WINDOW && state != 0)
            control.SetVisible(control.IsHidden());
        break;
    case 0x35:
        if (type == UI_CONTROL_LABEL) {
            ResultText(name, kTextUnits, true);
            FormatText(text, kTextUnits, OrEmpty(GetText3(453)), name);
            SetLabelText(control, text);
        }
        break;
    case 0x36:
        if (type == UI_CONTROL_LABEL) {
            static_cast<CUILabel&>(control).SetTextColour(CColor32::FromArgb(0xFFFFFFFFu));
            ResultText(text, kTextUnits, false);
            SetLabelText(control, text);
        }
        break;
    default:
        // Offsets in this range are always hidden, whatever the control's type or the match state.
        if (n >= 0x26 && n <= 0x33)
            control.SetVisible(false);
        else
            FillEntry(control, n);
        break;
    }
}

void CController50017::FillMessageLine(CUIElement& control)
{
    const int32_t type = control.GetTypeCode();
    if (type != UI_CONTROL_LABEL && type != UI_CONTROL_IMAGE)
        return;
    if (m_Messages.IsEmpty()) {
        control.SetVisible(false);
        return;
    }
    control.SetVisible(true);
    const float t = m_fMessageTimer;
    int32_t alpha = 0;
    // Opaque until 2 seconds remain, then a straight fade: 1 second left gives 255 - 127.5, cut to
    // 127, and 0 gives 0. A negative timer keeps alpha at 0.
    if (t >= 2.0f)
        alpha = 255;
    else if (t >= 0.0f)
        alpha = static_cast<int32_t>(255.0f - (2.0f - t) * 127.5f);
    auto* plain = dynamic_cast<CUIControl*>(&control);
    if (plain == nullptr)
        return;
    CColor32 colour = plain->GetControlColour();
    if (type == UI_CONTROL_LABEL) {
        colour.a = static_cast<uint8_t>(alpha);
        plain->SetControlColour(colour);
        wchar_t text[kTextUnits] = {};
        FormatMessage(m_Messages.Head().nType, m_Messages.Head().nValue, text, kTextUnits);
        static_cast<CUILabel&>(control).SetText(text);
    } else {
        // The image stays opaque while further messages wait and fades only together with the last
        // one; the label above fades for each message.
        colour.a = static_cast<uint8_t>(m_Messages.Count() == 1 ? alpha : 255);
        plain->SetControlColour(colour);
    }
}

// Chooses the result text by kind, in one form for the player's own side and one that is neutral.
// Kinds without a case keep text 519.
void CController50017::ResultText(wchar_t* out, size_t capacity, bool ownSide) const
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t kind = source.GetResultKind();
    int32_t textId = 519;
    switch (kind) {
    case 1: textId = 513; break;
    case 2: textId = 514; break;
    case 5: textId = ownSide ? 519 : 516; break;
    case 9: textId = 1326; break;
    case 3:
    case 4:
        if (ownSide) {
            const CTableRowRef row = FindKeyedTableRow(kResultTable, source.GetResultKey());
            // Column 0 of the row holds a side number: if it equals the player's side, column 1 is
            // the text, otherwise column 2. A missing row or an empty column falls through to text
            // 519.
            const std::wstring rowText =
                row.IsValid() ? row.GetText(row.GetInt(0) == source.GetOwnSide() ? 1 : 2) : std::wstring();
            if (!rowText.empty()) {
                CopyText(out, capacity, rowText);
                return;
            }
            textId = 519;
        } else {
            // The neutral form names the side instead: kind 3 takes the first side and kind 4 the
            // second.
            wchar_t name[kTextUnits] = {};
            SideName(source.GetSide(kind == 3 ? 0 : 1).nId, name, kTextUnits);
            FormatText(out, capacity, OrEmpty(GetText3(515)), name);
            return;
        }
        break;
    default:
        break;
    }
    CopyText(out, capacity, OrEmpty(GetText3(textId)));
}

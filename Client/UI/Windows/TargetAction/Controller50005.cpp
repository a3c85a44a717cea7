/*
 * Runs an action on a target through a start and a stop request and follows it by events.
 * BuildList collects the skills whose table rows match a kind key, OnBoundControl turns the two
 * controls into requests, and OnCommand turns replies and subscribed events into binding ids.
 * Notify carries a binding id to the controls registered under it, with separate handling for a
 * recipe window, a progress panel and a plain panel. m_nResult links the two halves: OnCommand has
 * to set it before it notifies a failure, because the failure handlers read it to choose what to
 * show.
 */
#include "Client/UI/Windows/TargetAction/Controller50005.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"
#include "Client/UI/Windows/TargetAction/RecipeProgressPanel.h"
#include "Client/UI/Windows/TargetAction/RecipeWindow.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

namespace {

// Each request is sent together with the reply id under which OnCommand handles its answer.
constexpr int32_t kRequestStart = 0x8402;
constexpr int32_t kRequestStop = 0x8403;
constexpr int32_t kReplyStart = 0x60003;
constexpr int32_t kReplyStop = 0x60004;

// Entries of the window's controls.
constexpr int32_t kEntryStart = 0x030001;
// Entries and bindings share numbers: 0x030002 is the stop control in OnBoundControl but a rebuild
// in Notify, so an id has a meaning only for the method it is passed to.
constexpr int32_t kEntryStop = 0x030002;
// Bindings that act on the window.
constexpr int32_t kBindingShowFirst = 0x030001;
constexpr int32_t kBindingRebuild = 0x030002;
constexpr int32_t kBindingClose = 0x030003;
constexpr int32_t kBindingEnable = 0x030004;
constexpr int32_t kBindingDisable = 0x030005;
constexpr int32_t kBindingStarted = 0x030006;
constexpr int32_t kBindingEnded = 0x030007;
constexpr int32_t kBindingProgress = 0x030008;
constexpr int32_t kBindingFailed = 0x030009;
constexpr int32_t kBindingFull = 0x03000A;
constexpr int32_t kBindingValue = 0x03000B;
constexpr int32_t kBindingList = 0x03000C;

// Shown both by the stop control and by the cleared event when the action state is 1.
constexpr int32_t kTextStopped = 908;
constexpr int32_t kTextNothingFits = 1041;
constexpr int32_t kTextNoSkill = 909;
constexpr int32_t kResultErrorOnly = 5605;
constexpr int32_t kBoxCommand = 0x50085;

// Pairs an event with the sub id that OnCommand switches on.
struct S_ACTION_SUBSCRIPTION {
    S_EVENT_ID event;
    int32_t nCommand;
};
// The commands here are case labels in OnCommand, so both places change together; a command
// without a case falls to the default and does nothing.
constexpr S_ACTION_SUBSCRIPTION kSubscriptions[] = {
    {kEventCategory37Tick, 0x60005},    {kEventCategory37Cleared, 0x60006}, {kEventCategory37Set, 0x60007},
    {kEventCategory37Notice4, 0x60008}, {kEventCategory37Notice5, 0x60009},
};

} // namespace

CController50005::CController50005() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
}

void CController50005::Reset()
{
    m_nWindowValue = 0;
    m_nTargetKindKey = 0;
    // Key 0 means no selection, and OnBoundControl ignores a start until another key is stored.
    m_nSelectedRecordKey = 0;
    // 5600 differs from the success value 1, so GetResult does not read as a success before a
    // reply or event has set it.
    m_nResult = kInitialResult;
    m_Skills.clear();
    m_Records.clear();
}

void CController50005::SubscribeEvents()
{
    Reset();
    for (const S_ACTION_SUBSCRIPTION& s : kSubscriptions)
        g_EventBus.Subscribe(s.event, S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, s.nCommand), 1);
}

// Packs the parameter words into a block and sends it to the request router, naming this task and
// the reply id for the answer. The stop request passes null with a count of 0.
void CController50005::SendRequest(int32_t request, int32_t reply, const int32_t* params, int32_t count)
{
    // The router reads the block during the call, so it may live on this stack.
    const CRequestBlock block = CRequestBlock().AddWords(params, count);
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, request, kTaskTargetAction.nClassCode, kTaskTargetAction.nId,
                       reply, 1, RequestBlockWord(&block), 0, 0);
    SendTaskMessage(msg);
}

// ---------------------------------------------------------------- queries of the window

void CController50005::RefreshList()
{
    // Going through the binding reaches the bound recipe windows that are not busy, without the
    // controller holding a pointer to them.
    Notify(kBindingList, 0);
}

// With records 10 and 20, key 30 yields record 10, so a caller that must know whether the key
// exists uses FindRecordExact. The pointer leads into m_Records and does not survive a call that
// replaces, extends or clears the records.
const CController50005::S_ACTION_RECORD* CController50005::FindRecord(int32_t key) const
{
    // front() on an empty vector is undefined, so the empty case has to leave first.
    if (m_Records.empty())
        return nullptr;
    for (const S_ACTION_RECORD& record : m_Records)
        if (record.nKey == key)
            return &record;
    return &m_Records.front();
}

const CController50005::S_ACTION_RECORD* CController50005::FindRecordExact(int32_t key) const
{
    for (const S_ACTION_RECORD& record : m_Records)
        if (record.nKey == key)
            return &record;
    return nullptr;
}

// The first match in list order wins if two skills share a row key. A result of 0 can only mean no
// match, since BuildList does not store skill id 0.
int32_t CController50005::FindSkillForRow(int32_t rowKey) const
{
    for (const S_LISTED_SKILL& skill : m_Skills)
        if (skill.nRowKey == rowKey)
            return skill.nSkillId;
    return 0;
}

// Follows a chain from key to record, from the record's row key to a listed skill, and from there
// to the skill book; a break anywhere answers 1. A level 3 record is free only when its skill's
// level 3 entry has a nonzero nRunning. An unknown key is answered for the first record, because
// FindRecord falls back to it.
int32_t CController50005::IsRecordBlocked(int32_t key) const
{
    const S_ACTION_RECORD* record = FindRecord(key);
    const CSkillBook* book = GetTargetActionSource().GetSkillBook();
    // The level range is tested before the cast to uint8_t below, which would turn a level of 257
    // into 1.
    if (record == nullptr || book == nullptr || record->nLevel < 1 || record->nLevel > 5)
        return 1;
    const int32_t skillId = FindSkillForRow(record->nRowKey);
    const CSkillRecord* skill = skillId != 0 ? book->FindSkill(static_cast<uint32_t>(skillId)) : nullptr;
    if (skill == nullptr)
        return 1;
    return skill->GetLevelEntry(static_cast<uint8_t>(record->nLevel)).nRunning == 0 ? 1 : 0;
}

// Takes the row key directly instead of going through a record. A 0 can mean no skill, a level
// outside 1..5 or a stored 0, and the caller cannot tell these apart.
int32_t CController50005::GetLevelValue(int32_t rowKey, int32_t level) const
{
    const CSkillBook* book = GetTargetActionSource().GetSkillBook();
    const int32_t skillId = FindSkillForRow(rowKey);
    const CSkillRecord* skill = book != nullptr && skillId != 0 ? book->FindSkill(static_cast<uint32_t>(skillId)) : nullptr;
    if (skill == nullptr || level < 1 || level > 5)
        return 0;
    return static_cast<int32_t>(skill->GetLevelEntry(static_cast<uint8_t>(level)).nRunning);
}

// A record in the skill book is not enough: a skill whose top level is 0 counts as not learned.
bool CController50005::HasSkill(int32_t skillId) const
{
    const CSkillBook* book = GetTargetActionSource().GetSkillBook();
    const CSkillRecord* skill = book != nullptr ? book->FindSkill(static_cast<uint32_t>(skillId)) : nullptr;
    return skill != nullptr && skill->GetTopLevel() != 0;
}

// Uses the row found for the key to pick one of seven bytes from the source. Column 1 counts from
// 1, so 3 reads byte 2, while 0 and 8 give the indexes -1 and 7 and return 0.
int32_t CController50005::GetKindLevel(int32_t kindKey) const
{
    const CDataTable* table = g_DataTableRegistry.GetTableC53BAC67();
    if (table == nullptr)
        return 0;
    const CTableRowRef row = table->FindRow(&kindKey);
    if (!row.IsValid())
        return 0;
    const int32_t index = row.GetInt(1) - 1;
    uint8_t value = 0;
    if (index < 0 || index > 6 || !GetTargetActionSource().GetKindByte(index, value))
        return 0;
    return value;
}

int32_t CController50005::BuildList(int32_t kindKey)
{
    // Stored even when the table is missing; a start request sends this value as its first
    // parameter.
    m_nTargetKindKey = kindKey;
    m_Skills.clear();
    const CDataTable* table = g_DataTableRegistry.GetTable3BF21986();
    if (table == nullptr)
        return 0;
    bool missingSkill = false;       // allowed, but the skill is not learned
    bool failedRequirement = false;  // learned, but the player's requirement fails
    for (uint32_t i = 0; i < table->GetRowCount(); ++i) {
        const CTableRowRef row{table, static_cast<int32_t>(i)};
        if (row.GetInt(1) != kindKey)
            continue;
        // A row carries two numbers: its key is the skill id, while column 0 is looked up by
        // GetKindLevel and becomes the row key that action records refer to.
        const int32_t skillId = table->GetKey(i, 0);
        const int32_t rowKey = row.GetInt(0);
        const bool learned = HasSkill(skillId);
        const bool allowed = GetKindLevel(rowKey) != 0;
        // A row that is neither learned nor allowed sets no flag, so a list made up of such rows
        // ends with text 1041.
        if (learned && allowed) {
            if (skillId != 0)
                m_Skills.push_back({skillId, rowKey});
        } else if (learned) {
            failedRequirement = true;
        } else if (allowed) {
            missingSkill = true;
        }
    }
    if (!m_Skills.empty())
        return 0;
    // Nothing missing: nothing here to learn (1041); only missing skills: learn one (909); both
    // kinds of row: no message.
    if (!missingSkill)
        return kTextNothingFits;
    // One allowed row that is not learned gives 909; adding a row that is learned but refused
    // turns the answer into 0.
    return failedRequirement ? 0 : kTextNoSkill;
}

// ---------------------------------------------------------------- commands

int CController50005::OnCommand(const S_TASK_MESSAGE& msg)
{
    // Other message kinds and unknown sub ids also return 1, so the return value does not tell
    // whether anything was done.
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    ITargetActionSource& source = GetTargetActionSource();
    switch (msg.nSubId) {
    case 0x60002:
    case 0x60008:
        Notify(kBindingRebuild, 0);
        break;
    case kReplyStart:
        // Word 6 of the reply holds the result; 1 leads to the started binding and other values to
        // the failure handlers.
        m_nResult = static_cast<int32_t>(msg.anParam[6]);
        Notify(m_nResult == 1 ? kBindingStarted : kBindingFailed, 0);
        break;
    case kReplyStop:
        m_nResult = static_cast<int32_t>(msg.anParam[6]);
        // A failed stop sends two notifications, the failure and then the end. The end goes out
        // whatever the result, so a plain panel is enabled and hidden and the busy marks are
        // cleared.
        if (m_nResult != 1)
            Notify(kBindingFailed, 0);
        Notify(kBindingEnded, 0);
        break;
    case 0x60005:
        Notify(kBindingProgress, 0);
        break;
    case 0x60006:
        // Unlike the replies, this event takes its result from the source and not from the
        // message.
        m_nResult = source.GetActionState();
        if (m_nResult == 1) {
            ShowInfo(GetText3(kTextStopped), 1);
            Notify(kBindingEnded, 0);
        } else {
            Notify(kBindingFailed, 0);
        }
        break;
    case 0x60007:
        // Ends the run only when the running word is 0; otherwise the controls stay as they are.
        if (source.GetRunningWord() == 0)
            Notify(kBindingEnded, 0);
        break;
    case 0x60009:
        Notify(kBindingClose, 0);
        break;
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------- control events

int CController50005::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // dynamic_cast of a null pointer gives null, so one test of panel covers both a task that was
    // not found and one that is no UI element.
    CTaskNode* node = g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]);
    CUIElement* panel = dynamic_cast<CUIElement*>(node);
    switch (entry.nBindingId) {
    case kEntryStart: {
        if (panel == nullptr || m_nSelectedRecordKey == 0)
            return 1;
        const S_ACTION_RECORD* record = FindRecord(m_nSelectedRecordKey);
        if (record == nullptr)
            return 1;
        GetTargetActionSource().SetActionValue(m_nWindowValue);
        // The cast keeps the id within 16 bits: 65537 would go out as 1.
        const int32_t params[3] = {m_nTargetKindKey, static_cast<uint16_t>(record->nId), m_nWindowValue};
        SendRequest(kRequestStart, kReplyStart, params, 3);
        // Input goes off once the request is out; for a plain panel the started binding turns it
        // on again.
        Notify(kBindingDisable, 0);
        return 1;
    }
    case kEntryStop:
        // A stop needs neither a panel nor a selection, so it is sent even if the lookup above
        // found nothing.
        SendRequest(kRequestStop, kReplyStop, nullptr, 0);
        // Only the stop control goes off: the window itself must still take input when the run
        // ends, and nothing would enable it again.
        if (auto* window = dynamic_cast<CRecipeWindow*>(panel))
            window->SetProgressButtonDisabled(1);
        else if (panel != nullptr)
            panel->SetDisabled(true);
        ShowInfo(GetText3(kTextStopped), 1);
        return 1;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------- notify

void CController50005::ShowResult(CUIElement& panel)
{
    if (m_nResult == 1)
        return;
    const wchar_t* text = GetIndexedText(m_nResult);
    // 5605 goes out as an error of the kind stored with its text. Other results need a message
    // box, which only a CUIWindow can open, so a simpler element shows no text.
    if (m_nResult == kResultErrorOnly)
        ShowError(text, GetIndexedKind(m_nResult));
    else if (CUIWindow* window = dynamic_cast<CUIWindow*>(&panel))
        window->OpenMessageBox(nullptr, text, kBoxCommand, 255);
    // 5610 and 5612 leave the panel open; after other failures, 5605 included, it is hidden.
    if (m_nResult != 5610 && m_nResult != 5612)
        panel.Hide();
}

void CController50005::ApplyToPanel(int32_t bindingId, CUIElement& panel)
{
    ISkillSlotNeighbours& neighbours = GetSkillSlotNeighbours();
    switch (bindingId) {
    case kBindingShowFirst:
        // The kind key is fixed at 1 here. BuildList also returns 0 with an empty list, for
        // instance without its table, so the second test keeps an empty panel from being shown.
        if (BuildList(1) == 0 && !m_Skills.empty())
            panel.Show();
        return;
    case kBindingRebuild: {
        int32_t key = 0;
        if (!GetTargetActionSource().GetTargetKindKey(key))
            return;
        panel.SetDisabled(false);
        // If the list is empty and the text is 0, the panel is neither shown nor hidden and no
        // message appears.
        const int32_t text = BuildList(key);
        if (!m_Skills.empty())
            panel.Show();
        else if (text != 0)
            ShowError(GetText3(text), 1);
        return;
    }
    case kBindingClose:
        panel.Hide();
        return;
    case kBindingEnable:
        panel.SetDisabled(false);
        return;
    case kBindingDisable:
        panel.SetDisabled(true);
        return;
    case kBindingStarted:
        panel.SetDisabled(false);
        panel.Show();
        // The marks stay until the ended binding clears them.
        neighbours.MarkAllSlotsBusy(true);
        return;
    case kBindingEnded:
        panel.SetDisabled(false);
        panel.Hide();
        neighbours.MarkAllSlotsBusy(false);
        return;
    case kBindingFailed:
        ShowResult(panel);
        return;
    default:
        // Progress (0x030008, 0x03000A), the window value and the list selection belong to the
        // HUD action panel's own controls.
        return;
    }
}

void CController50005::ApplyToRecipeWindow(int32_t bindingId, CRecipeWindow& window)
{
    switch (bindingId) {
    case kBindingShowFirst:
        if (window.Open(1) != 0)
            window.ShowRecipePanel();
        return;
    case kBindingRebuild: {
        int32_t key = 0;
        if (GetTargetActionSource().GetTargetKindKey(key) && window.Open(key) != 0)
            window.ShowRecipePanel();
        return;
    }
    case kBindingClose:
        window.Close();
        return;
    case kBindingEnable:
        window.SetRecipePanelDisabled(0);
        return;
    case kBindingDisable:
        window.SetRecipePanelDisabled(1);
        return;
    case kBindingStarted:
        window.StartProgress();
        return;
    case kBindingEnded:
        window.EndProgress();
        return;
    case kBindingProgress:
        window.ShowState();
        return;
    case kBindingFailed:
        if (m_nResult == 1)
            return;
        // An answer of 1 keeps the window open and turns its recipe panel back on, which undoes
        // the disabling done when the request was sent.
        if (window.ShowResult(m_nResult) == 1)
            window.SetRecipePanelDisabled(0);
        else
            window.Close();
        return;
    case kBindingValue:
        // Data flows the other way here: the quantity is read from the window and kept for the
        // next start request.
        m_nWindowValue = window.GetQuantity();
        return;
    case kBindingList:
        window.Refresh();
        return;
    default:
        return;
    }
}

void CController50005::Notify(int32_t bindingId, int /*force*/)
{
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (controls == nullptr)
        return;
    // Worked on as a copy, because a handler that opens or closes a window may change the
    // registry, and a change to the vector during the loop would invalidate its iterators.
    const std::vector<S_UI_BINDING_REF> list = *controls;
    for (const S_UI_BINDING_REF& ref : list) {
        if (ref.pControl == nullptr)
            continue;
        // The two special types are tested before the plain path, which would accept them as well
        // and show, hide or disable them directly.
        if (auto* window = dynamic_cast<CRecipeWindow*>(ref.pControl)) {
            // A busy window misses the notification for good; nothing is queued for later.
            if (window->m_nBusy == 0)
                ApplyToRecipeWindow(bindingId, *window);
        } else if (auto* progress = dynamic_cast<CRecipeProgressPanel*>(ref.pControl)) {
            if (bindingId == kBindingFull)
                progress->SetFull();
        } else {
            ApplyToPanel(bindingId, *ref.pControl);
        }
    }
}

// The new object is handed out as a raw pointer and not kept here, so the caller owns it. The id
// argument is unused because the class fixes its own id.
CUIController* MakeController50005(int32_t /*controllerId*/)
{
    return new CController50005();
}

// CSkillSlotController: the skill window's four category lists with their filters, the
// learned-skill lists of the skill book's slots, the point balance and the learn request.
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotSource.h"

#include <algorithm>
#include <vector>

namespace {

// Title, count and entry bindings come in three runs of consecutive ids, one id per category list,
// so list k uses the run's first id plus k. For example 0x110027 is the count of list 2.
// NotifyListBindings walks the three runs as one range, so they must stay adjacent.
constexpr int32_t kBindingTitleFirst = 0x110021;
constexpr int32_t kBindingCountFirst = 0x110025;
constexpr int32_t kBindingEntriesFirst = 0x110029;
constexpr int32_t kBindingBookWindow = 0x11002E;
constexpr int32_t kBindingEnabled = 0x11002F;
constexpr int32_t kBindingDetails = 0x110030;
constexpr int32_t kBindingTab = 0x110031;
constexpr int32_t kBindingPoints = 0x110032;
constexpr int32_t kBindingBookCells = 0x110033;
constexpr int32_t kBindingActiveList = 0x110034;
constexpr int32_t kBindingPassiveList = 0x110035;
constexpr int32_t kBindingConfirmFirst = 0x110039;
constexpr int32_t kBindingConfirmLast = 0x11003B;
constexpr int32_t kBindingClearSelection = 0x11001F;
constexpr int32_t kBindingTotal = 0x110020;
constexpr int32_t kBindingTargetActionList = 0x03000C;

constexpr int32_t kRequestLearn = 0x700C;
constexpr int32_t kReplyLearn = 0x60014;
constexpr int32_t kRequestReset = 0x3427;
constexpr int32_t kReplyReset = 0x60018;
constexpr int32_t kHudShowEntry = 0x50084;
constexpr int32_t kHudPickEntry = 0x5007C;

constexpr int32_t kTextTitle = 1094;
constexpr int32_t kTextCount = 1096;
// The category names are consecutive texts, indexed by the list number that ListOf returns, so
// list 2 takes its name from text 145.
constexpr int32_t kTextCategoryFirst = 143;
constexpr int32_t kTextNoSelection = 519;

// Control type codes are compared with GetTypeCode before a cast, so a control of another type
// bound to the same id is left alone.
constexpr int32_t kTypeLabel = 4;
constexpr int32_t kTypeImageButton = 1;
constexpr int32_t kTypeNumberLabel = 8;
constexpr int32_t kTypeTextButton = 16;
constexpr int32_t kTypeWindow = 36;
constexpr int32_t kTypeMessageBox = 37;
constexpr uint32_t kNormalColour = 0xFFFFFFFFu;

// The list a record belongs to: types 1-6, passive records, types 51-57, types 101-105; -1 none.
int ListOf(const CSkillRecord& record)
{
    // The order of the tests decides records that match two of them. A flagged record of types
    // 51-57 goes to list 1, because the flag is tested first, while a flagged record of types 1-6
    // stays in list 0.
    const CTableRowRef& main = record.GetMainRow();
    if (main.IsCol3In1To6())
        return 0;
    if (main.IsFlagCol5())
        return 1;
    if (main.IsCol3In51To57())
        return 2;
    if (main.IsCol3In101To105())
        return 3;
    return -1;
}

// Kind level byte k (1..7) of a record: column 9 + k of its main row.
int32_t KindLevel(const CSkillRecord& record, int32_t k)
{
    // Outside 1..7 the result is 0. Levels start at 1, so a kind without a column fails every "at
    // least this level" test in PassesFilters.
    if (k < 1 || k > 7)
        return 0;
    return record.GetMainRow().GetByte(9 + k);
}

// The HUD skill panel's entry kind of a list row: 13 for the records of types 51-57, else 10.
int32_t PanelKind(const CSkillRecord& record)
{
    return record.GetMainRow().IsCol3In51To57() ? 13 : 10;
}

CUIPagedList* PagedListOf(CUIElement* control)
{
    // Any other type yields null, which callers test for. The control itself is dereferenced and
    // must not be null.
    return control->GetTypeCode() == UI_CONTROL_PAGED_LIST ? dynamic_cast<CUIPagedList*>(control) : nullptr;
}

// A row while the lists are being sorted: type from column 3, order from column 18, and the packed
// level and skill id. Only nPacked is kept in m_anEntries afterwards.
struct S_LIST_ITEM {
    int32_t nType;
    int32_t nOrder;
    uint32_t nPacked;
};

} // namespace

// Sets the state without notifying any binding. m_anEntries is left as it is, because GetListEntry
// refuses an index at or past the count and a count of 0 therefore empties a list.
void CSkillSlotController::ResetLists()
{
    for (int k = 0; k < kListCount; ++k) {
        m_anTotals[k] = 0;
        m_anCounts[k] = 0;
        m_anFilterA[k] = 0;
        m_anFilterB[k] = 0;
    }
    m_nBookCounter = 0;
    m_nSelected = -1;
    m_nTab = 0;
    m_nRequestPending = 0;
    m_nConfirmShown = 0;
    m_nActiveFilter = 0;
    m_nPassiveFilter = 0;
}

// The count is the number of rows that passed the filters and fitted the capacity. The total from
// GetListTotal is taken before both, so it can be larger.
int32_t CSkillSlotController::GetListCount(int list) const
{
    return list >= 0 && list < kListCount ? m_anCounts[list] : 0;
}

int32_t CSkillSlotController::GetListTotal(int list) const
{
    return list >= 0 && list < kListCount ? m_anTotals[list] : 0;
}

// Returns 0 for a bad list or row. A real entry is never 0, since its top byte holds a level of at
// least 1.
uint32_t CSkillSlotController::GetListEntry(int list, int index) const
{
    if (list < 0 || list >= kListCount || index < 0 || index >= m_anCounts[list])
        return 0;
    return m_anEntries[list][index];
}

// An accepted call rebuilds the four lists and notifies their bindings even when the value did not
// change. A bad list number is ignored without a rebuild.
void CSkillSlotController::SetFilterA(int list, int32_t value)
{
    if (list < 0 || list >= kListCount)
        return;
    m_anFilterA[list] = value;
    RebuildLists();
}

void CSkillSlotController::SetFilterB(int list, int32_t value)
{
    if (list < 0 || list >= kListCount)
        return;
    m_anFilterB[list] = value;
    RebuildLists();
}

// Decides whether one level of a record is shown in a list. Filter A picks a type and filter B,
// used by list 0 alone, picks a kind whose level byte must reach the row's level. List 1 has no
// filter and takes the default branch.
bool CSkillSlotController::PassesFilters(int list, const CSkillRecord& record, uint8_t level, bool& unfiltered) const
{
    unfiltered = true;
    const int32_t type = record.GetMainRow().GetInt(3);
    const int32_t a = m_anFilterA[list];
    const int32_t b = m_anFilterB[list];
    switch (list) {
    case 0:
        // In list 0 the filter value is the type itself, so 4 keeps type 4. Zero or a negative
        // value keeps all types.
        if (a > 0 && type != a)
            return false;
        if (b == 1) {
            int32_t f = 0;
            int32_t g = 0;
            GetSkillSlotControllerSource().GetOwnKinds(f, g);
            // Kind f has to reach the level in either case. If kind 7 reaches it as well, g must
            // also be 7. With level 3, f's byte 4 and kind 7's byte 2 the row passes whatever g
            // is; with kind 7's byte 5 it passes only for g equal to 7. An f of 0 passes nothing.
            if (KindLevel(record, 7) < level)
                return KindLevel(record, f) >= level;
            return g == 7 && KindLevel(record, f) >= level;
        }
        // Values from 2 name a fixed kind, shifted by one: 2 tests kind 1 and 8 tests kind 7.
        // Above 8, KindLevel gives 0 and no row passes.
        if (b >= 2)
            return KindLevel(record, b - 1) >= level;
        return true;
    case 2:
        // Filter values 1..7 stand for types 51..57, so 3 keeps type 53.
        return a <= 0 || type == 50 + a;
    case 3: {
        // The table is needed because the choices skip type 103: value 3 keeps type 104. Records
        // of type 103 appear only while this filter is off. The range test comes before the index,
        // so a value above 4 shows everything instead of reading past the table.
        static constexpr int32_t kTypes[5] = {0, 101, 102, 104, 105};
        return a <= 0 || a > 4 || type == kTypes[a];
    }
    default:
        return true;
    }
}

// Walks the skill book once, makes one row for each used level of a record, then sorts, cuts and
// stores each list and notifies its bindings. Call it after anything the filters or the used
// levels depend on has changed.
void CSkillSlotController::RebuildLists()
{
    std::vector<S_LIST_ITEM> items[kListCount];
    // Cleared before the book is looked up, so that without a skill book the bindings are still
    // notified and show empty lists.
    for (int k = 0; k < kListCount; ++k) {
        m_anTotals[k] = 0;
        m_anCounts[k] = 0;
    }
    if (const CSkillBook* book = GetSkillSlotControllerSource().GetSkillBook()) {
        book->ForEachRecord([&](const CSkillRecord& record) {
            const int list = ListOf(record);
            if (list < 0)
                return;
            const int32_t type = record.GetMainRow().GetInt(3);
            // Records without level entries are asked for level 1 only; the others for levels 1 to
            // 5, each of which can become its own row.
            const int top = record.HasLevelEntries() ? 5 : 1;
            for (int level = 1; level <= top; ++level) {
                // An unused level is left out before the total is raised, so it appears in neither
                // the count nor the total.
                if (record.GetLevelEntry(static_cast<uint8_t>(level)).nUsed == 0)
                    continue;
                bool unfiltered = true;
                // The row is packed with the level in the top byte and the id in the lower 24
                // bits: level 3 of skill 0x1234 becomes 0x03001234. OnListControl takes it apart
                // the same way.
                if (PassesFilters(list, record, static_cast<uint8_t>(level), unfiltered))
                    items[list].push_back({type, record.GetMainRow().GetInt(18),
                                           (static_cast<uint32_t>(level) << 24) | (record.m_nSkillId & 0xFFFFFFu)});
                // Raised whether or not the filters let the row through, so the title keeps the
                // full number while the count follows the filters.
                ++m_anTotals[list];
            }
        });
    }
    for (int k = 0; k < kListCount; ++k) {
        // With type and order equal, the packed value decides. Its top byte is the level, so all
        // level 1 rows of such a group come before its level 2 rows, and the skill id only orders
        // rows of the same level.
        std::sort(items[k].begin(), items[k].end(), [](const S_LIST_ITEM& x, const S_LIST_ITEM& y) {
            if (x.nType != y.nType)
                return x.nType < y.nType;
            if (x.nOrder != y.nOrder)
                return x.nOrder < y.nOrder;
            return x.nPacked < y.nPacked;
        });
        // Rows beyond the capacity are dropped from the end of the sorted list. This limit also
        // lets NotifyLists copy a list into an array of kListCapacity without a further check.
        const size_t n = std::min(items[k].size(), static_cast<size_t>(kListCapacity));
        for (size_t i = 0; i < n; ++i)
            m_anEntries[k][i] = items[k][i].nPacked;
        m_anCounts[k] = static_cast<int32_t>(n);
    }
    NotifyListBindings();
}

void CSkillSlotController::NotifyListBindings()
{
    // Covers twelve ids, the titles, counts and entries of the four lists. m_anTotals, m_anCounts
    // and m_anEntries must be final by now, because NotifyLists reads them.
    for (int32_t id = kBindingTitleFirst; id <= 0x11002C; ++id)
        Notify(id, 0);
}

// Writes the book slot indexes of the active or passive learned skills in display order and
// returns how many were written, at most capacity. Without a book, or with a slot count out of
// range, it returns 0 and leaves the array untouched.
int32_t CSkillSlotController::BuildLearnedList(bool passive, int32_t* slots, int32_t capacity)
{
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    const CSkillBook* book = source.GetSkillBook();
    if (book == nullptr)
        return 0;
    // The count is the server's: outside 1..40 the lists stay empty.
    const uint32_t count = book->GetSlotCount();
    if (count < 1 || count > static_cast<uint32_t>(kSkillSlotCount))
        return 0;
    struct S_ROW {
        int32_t nSlot;
        int32_t nOrder;
        uint32_t nSkillId;
        uint8_t nLevel;
    };
    std::vector<S_ROW> rows;
    // Each list has its own filter switch. While it is on, only slots whose state is 2 are kept.
    const bool kindTwoOnly = passive ? m_nPassiveFilter != 0 : m_nActiveFilter != 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int slot = static_cast<int>(i);
        const uint32_t id = book->GetSlotSkillId(slot);
        // A slot with id 0 is empty. An id the book cannot find is skipped too, because the
        // sorting and the active/passive split need the record's row.
        const CSkillRecord* record = id != 0 ? book->FindSkill(id) : nullptr;
        if (record == nullptr || record->GetMainRow().IsFlagCol5() != passive)
            continue;
        if (kindTwoOnly && book->GetSlotState(slot) != 2)
            continue;
        rows.push_back({slot, record->GetMainRow().GetInt(18), id, book->GetSlotLevel(slot)});
    }
    // Rows are ordered by column 18, then skill id, then level. This differs from the category
    // lists, where the level comes before the id.
    std::sort(rows.begin(), rows.end(), [](const S_ROW& x, const S_ROW& y) {
        if (x.nOrder != y.nOrder)
            return x.nOrder < y.nOrder;
        if (x.nSkillId != y.nSkillId)
            return x.nSkillId < y.nSkillId;
        return x.nLevel < y.nLevel;
    });
    int32_t n = 0;
    for (const S_ROW& row : rows)
        if (n < capacity)
            slots[n++] = row.nSlot;
    return n;
}

void CSkillSlotController::FillLearnedList(CUIPagedList* list, bool passive)
{
    // No more rows than skill slots can come back, so this array holds the longest result.
    int32_t rows[kSkillSlotCount];
    const int32_t count = BuildLearnedList(passive, rows, kSkillSlotCount);
    // The rows are skill-book slot indexes, so -1 stands for "no row".
    list->SetEntries(count, rows, -1, false);
    // The controller's selected entry is chosen again; without one (and nothing sets it yet) the
    // first row is.
    const int32_t again = m_nSelected >= 0 ? m_nSelected : (count > 0 ? 0 : -1);
    // A selection past the new end is forgotten, not moved. With m_nSelected at 5 and 3 rows left
    // it becomes -1 and this call selects nothing; the next fill then starts from the first row.
    if (again < 0 || again >= count) {
        m_nSelected = -1;
        return;
    }
    // Selected again with its notification, even where the list kept the row selected itself.
    list->ClearSelection();
    list->Select(again, true);
}

// Accepts null and controls of other types and does nothing for them. The balance is read from the
// source at each call, so nothing is cached here.
void CSkillSlotController::ShowPoints(CUIElement* control)
{
    if (CUINumberLabel* label = control != nullptr && control->GetTypeCode() == kTypeNumberLabel
                                    ? dynamic_cast<CUINumberLabel*>(control)
                                    : nullptr)
        label->SetValue(GetSkillSlotControllerSource().GetPointBalance());
}

void CSkillSlotController::OnBagChanged()
{
    // Value 1 of list 0's filter B is the one setting that reads the character's own kinds, so
    // only then can the rows change here. Otherwise a single notification is enough and the
    // rebuild is saved.
    if (m_anFilterB[0] == 1) {
        RebuildLists();
        Notify(kBindingTotal, 0);
    } else {
        Notify(0x11001E, 0);
    }
}

// ---------------------------------------------------------------- notify

void CSkillSlotController::NotifyLists(int32_t bindingId, CUIElement* control)
{
    // Fills one control for one binding id from the current state. State must therefore be changed
    // before its binding is notified. An id that is not handled here does nothing.
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    const int32_t type = control->GetTypeCode();
    if (bindingId >= kBindingTitleFirst && bindingId < kBindingTitleFirst + kListCount) {
        if (CUILabel* label = type == kTypeLabel ? dynamic_cast<CUILabel*>(control) : nullptr) {
            const int k = bindingId - kBindingTitleFirst;
            // The name can be missing from the table; an empty string then takes its place in the
            // title.
            const wchar_t* name = GetText3(kTextCategoryFirst + k);
            wchar_t out[256];
            FormatText(out, 256, GetText3(kTextTitle), name != nullptr ? name : L"", m_anTotals[k]);
            label->SetText(out);
        }
        return;
    }
    if (bindingId >= kBindingCountFirst && bindingId < kBindingCountFirst + kListCount) {
        if (CUILabel* label = type == kTypeLabel ? dynamic_cast<CUILabel*>(control) : nullptr) {
            wchar_t out[256];
            FormatText(out, 256, GetText3(kTextCount), m_anCounts[bindingId - kBindingCountFirst]);
            label->SetText(out);
        }
        return;
    }
    if (bindingId >= kBindingEntriesFirst && bindingId < kBindingEntriesFirst + kListCount) {
        // The page the user was on is kept (clamped to the new length) rather than turned back
        // to the first: a rebuild follows every learned level and filter change.
        if (CUIPagedList* list = PagedListOf(control)) {
            const int k = bindingId - kBindingEntriesFirst;
            int32_t entries[kListCapacity];
            for (int32_t i = 0; i < m_anCounts[k]; ++i)
                entries[i] = static_cast<int32_t>(m_anEntries[k][i]);
            // The third argument is the value for "no row". Zero works here because a packed row
            // always has a level, whereas the learned lists need -1, since slot index 0 is a valid
            // row there.
            list->SetEntries(m_anCounts[k], entries, 0, false);
        }
        return;
    }
    switch (bindingId) {
    case kBindingBookWindow:
        if (type == kTypeWindow) {
            if (source.IsSkillBookReady())
                control->Show();
            else
                control->Hide();
        }
        return;
    case kBindingEnabled: {
        // Either flag alone keeps the controls disabled. Once both are clear, a window also gets
        // the focus back on its first focusable child.
        const bool disabled = m_nRequestPending != 0 || m_nConfirmShown != 0;
        control->SetDisabled(disabled);
        if (!disabled && type == kTypeWindow)
            if (CUIElement* first = control->FindFirstFocusable())
                CUIElement::SetFocus(first, true);
        return;
    }
    case kBindingDetails:
        // Nothing selects a learned-skill row, so the details always show their empty state.
        if (type == kTypeImageButton)
            control->Hide();
        else if (type == kTypeLabel)
            static_cast<CUILabel*>(control)->SetText(GetText3(kTextNoSelection));
        else if (type == kTypeNumberLabel) {
            auto* number = static_cast<CUINumberLabel*>(control);
            number->SetValue(0);
            number->SetTextColour(CColor32::FromArgb(kNormalColour));
        }
        else if (type == kTypeTextButton)
            control->SetDisabled(true);
        return;
    case kBindingTab:
        // m_nTab is -1 when no tab is selected; the tab control is then left as it is.
        if (m_nTab == 0 || m_nTab == 1)
            if (auto* tabs = type == UI_CONTROL_TAB_CONTROL ? dynamic_cast<CUITabControl*>(control) : nullptr) {
                // The selection this reports back is the controller's own, not the user's change.
                m_bFillingTab = true;
                tabs->SelectTab(m_nTab);
                // Must be cleared straight after SelectTab. While it is set, OnListControl drops
                // every 0x110006 entry, so the user's own tab changes would be lost.
                m_bFillingTab = false;
            }
        return;
    case kBindingPoints:
        ShowPoints(control);
        return;
    case kBindingBookCells:
        if (source.IsSkillBookReady())
            if (CUIPagedList* list = PagedListOf(control))
                list->RefreshCells();
        return;
    case kBindingActiveList:
    case kBindingPassiveList:
        if (source.IsSkillBookReady())
            if (CUIPagedList* list = PagedListOf(control))
                FillLearnedList(list, bindingId == kBindingPassiveList);
        return;
    default:
        if (bindingId >= kBindingConfirmFirst && bindingId <= kBindingConfirmLast && type == kTypeMessageBox) {
            if (m_nConfirmShown)
                control->Show();
            else
                control->Hide();
        }
        return;
    }
}

// ---------------------------------------------------------------- commands and control events

void CSkillSlotController::RequestLearn(uint32_t skillId, uint8_t level)
{
    // One learn request runs at a time: m_nWaiting is set after sending and cleared by the 0x60014
    // reply. Id 0 and level 0 name no skill level and are refused.
    if (m_nWaiting || skillId == 0 || level == 0)
        return;
    CSkillBook* book = GetSkillSlotControllerSource().GetSkillBook();
    // An unknown skill is turned away before anything is sent, so m_nWaiting is not left set with
    // no reply to clear it.
    if (book == nullptr || book->FindSkill(skillId) == nullptr)
        return;
    const int32_t params[2] = {static_cast<int32_t>(skillId), level};
    SendRequest(kRequestLearn, kReplyLearn, params, 2);
    m_nWaiting = 1;
}

void CSkillSlotController::OnListCommand(const S_TASK_MESSAGE& msg)
{
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    // Replies carry their result in the last payload word, and 1 means success. The commands that
    // are not replies do not use it.
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    switch (msg.nSubId) {
    case 0x6000A:
        // The counter is taken here and sent back as the parameter of the reset request from
        // control 0x110000, so that request carries the value of this moment and not the current
        // one.
        m_nBookCounter = source.GetBookCounter();
        for (int32_t id : {kBindingPassiveList, kBindingActiveList, kBindingPoints, kBindingBookWindow, kBindingDetails})
            Notify(id, 0);
        m_nTab = 0;
        Notify(kBindingTab, 0);
        m_nConfirmShown = 0;
        Notify(kBindingConfirmFirst, 0);
        // The enable state depends on both flags, so it is notified after each is cleared. Here a
        // pending request can still keep the controls disabled; the second notification below
        // shows the final state.
        Notify(kBindingEnabled, 0);
        m_nRequestPending = 0;
        Notify(kBindingEnabled, 0);
        return;
    case 0x6000B:
        Notify(kBindingBookWindow, 0);
        m_nConfirmShown = 0;
        Notify(kBindingConfirmFirst, 0);
        Notify(kBindingEnabled, 0);
        return;
    case 0x6001C:
        // The level is cut to a byte, so 256 would arrive as 0, which RequestLearn refuses.
        RequestLearn(static_cast<uint32_t>(msg.anParam[0]), static_cast<uint8_t>(msg.anParam[1]));
        return;
    case 0x60014:
        // Cleared for success and failure alike; otherwise one refused request would block all
        // later ones.
        m_nWaiting = 0;
        if (result == 1) {
            RebuildLists();
            Notify(kBindingClearSelection, 0);
            Notify(kBindingTotal, 0);
            NotifyPositions(0, kPositionCount - 1);
            // The target action controller need not exist. Its list is refreshed only when it is
            // found.
            if (CUIController* action = g_UIControllerManager.GetController(kTaskTargetAction.nId))
                action->Notify(kBindingTargetActionList, 0);
        } else {
            ShowResultError(result, 0);
        }
        return;
    case 0x60017:
        m_nRequestPending = 0;
        Notify(kBindingEnabled, 0);
        if (result == 1) {
            RebuildLists();
            for (int32_t id : {kBindingClearSelection, kBindingTotal, kBindingPoints, kBindingTotal})
                Notify(id, 0);
            // Which rows a filtered learned list holds depends on the slot states, so the shown
            // tab's list is filled again when its filter is on. Without the filter, redrawing the
            // cells of the present rows is enough.
            if (m_nTab == 0 && m_nActiveFilter)
                Notify(kBindingActiveList, 0);
            else if (m_nTab == 1 && m_nPassiveFilter)
                Notify(kBindingPassiveList, 0);
            else
                Notify(kBindingBookCells, 0);
            Notify(kBindingDetails, 0);
            GetSkillSlotNeighbours().RefreshMoney();
        } else {
            ShowError(GetIndexedText(result), GetIndexedKind(result));
        }
        return;
    case 0x60018:
        m_nRequestPending = 0;
        Notify(kBindingEnabled, 0);
        if (result == 1)
            Notify(kBindingBookWindow, 0);
        else
            ShowError(GetIndexedText(result), GetIndexedKind(result));
        return;
    default:
        return;
    }
}

void CSkillSlotController::OnListControl(const S_BINDING_ENTRY& entry)
{
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    switch (entry.nBindingId) {
    case 0x110000:
        if (source.IsSkillBookReady()) {
            // Set before the notification, so the controls are disabled before the request leaves.
            // The 0x60018 reply clears it whatever the result.
            m_nRequestPending = 1;
            Notify(kBindingEnabled, 0);
            const int32_t params[1] = {static_cast<int32_t>(m_nBookCounter)};
            SendRequest(kRequestReset, kReplyReset, params, 1);
        } else {
            Notify(kBindingBookWindow, 0);
        }
        return;
    case 0x110001:
        // Nothing selects a learned-skill row (the selection stays -1), so only the enable
        // state is refreshed.
        Notify(kBindingEnabled, 0);
        return;
    case 0x110002:
    case 0x110003:
        // 0x110002 turns the state filter of the active list on and 0x110003 turns it off. The
        // pair 0x110004 and 0x110005 does the same for the passive list.
        m_nActiveFilter = entry.nBindingId == 0x110002 ? 1 : 0;
        Notify(kBindingPassiveList, 0);
        Notify(kBindingActiveList, 0);
        Notify(kBindingDetails, 0);
        return;
    case 0x110004:
    case 0x110005:
        m_nPassiveFilter = entry.nBindingId == 0x110004 ? 1 : 0;
        Notify(kBindingActiveList, 0);
        Notify(kBindingPassiveList, 0);
        Notify(kBindingDetails, 0);
        return;
    case 0x110006: {
        if (m_bFillingTab)
            return;
        // The tab control's selection changed; it reports the new tab as the entry's index
        // (negative: no tab). The new tab's list is refreshed last.
        const int32_t tab = entry.anValues[2] >= 0 ? entry.anValues[2] : -1;
        // A report of the tab already shown is ignored, which saves refilling both lists and
        // resetting their selection.
        if (tab == m_nTab)
            return;
        m_nTab = tab;
        if (tab == 0) {
            Notify(kBindingPassiveList, 0);
            Notify(kBindingActiveList, 0);
        } else {
            Notify(kBindingActiveList, 0);
            Notify(kBindingPassiveList, 0);
        }
        Notify(kBindingDetails, 0);
        return;
    }
    case 0x11000F: {
        // Information of a list entry: the skill card shows it and the HUD panel learns the row.
        const uint32_t packed = static_cast<uint32_t>(entry.anValues[3]);
        const CSkillBook* book = source.GetSkillBook();
        const CSkillRecord* record = book != nullptr ? book->FindSkill(packed & 0xFFFFFFu) : nullptr;
        auto* card = dynamic_cast<CSkillInfoCard*>(g_UIPopupHost.GetPopup(CSkillInfoCard::kPopupKind));
        // Without a record the card is hidden, so it does not go on showing an earlier skill, and
        // the HUD panel gets no message.
        if (record == nullptr) {
            g_UIPopupHost.Hide(CSkillInfoCard::kPopupKind);
            return;
        }
        if (card != nullptr)
            card->Show(record, static_cast<uint8_t>(packed >> 24));
        S_TASK_MESSAGE msg(kTaskHudSkillPanel, TASK_KIND_DATA, kHudShowEntry, PanelKind(*record), entry.anValues[2]);
        SendTaskMessage(msg);
        return;
    }
    case 0x110010: {
        // Pick-up of a list entry: the list takes the focus and selects the row, and the HUD panel
        // gets the skill with the cell's screen rectangle.
        const uint32_t packed = static_cast<uint32_t>(entry.anValues[3]);
        const uint8_t level = static_cast<uint8_t>(packed >> 24);
        const CSkillBook* book = source.GetSkillBook();
        const CSkillRecord* record = book != nullptr ? book->FindSkill(packed & 0xFFFFFFu) : nullptr;
        // An empty cell carries 0, so its level is 0 and the pick-up ends before the focus or the
        // selection changes.
        if (level == 0 || record == nullptr)
            return;
        auto* list = dynamic_cast<CUIPagedList*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
        const int32_t row = entry.anValues[2];
        // Both are locals whose addresses go into the message, so the receiver has to read them
        // during the send. They keep their default values when the list or the cell is not found.
        CUIPoint pos;
        CUIPoint size;
        if (list != nullptr) {
            if (CUIElement::GetFocus() != list)
                CUIElement::SetFocus(list, true);
            list->Select(row, true);
            if (const CUISlot* cell = list->GetCellOfEntry(row)) {
                pos = cell->GetScreenPosition();
                size = cell->GetSize();
            }
        }
        S_TASK_MESSAGE msg(kTaskHudSkillPanel, TASK_KIND_DATA, kHudPickEntry, PanelKind(*record),
                           static_cast<int32_t>(packed & 0xFFFFFFu), level, row, reinterpret_cast<TaskPayloadWord>(&pos),
                           reinterpret_cast<TaskPayloadWord>(&size));
        SendTaskMessage(msg);
        return;
    }
    case 0x110012: {
        if (auto* list = dynamic_cast<CUIPagedList*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1])))
            list->ClearSelection();
        S_TASK_MESSAGE msg(kTaskHudSkillPanel, TASK_KIND_DATA, 0x5007D, 10);
        SendTaskMessage(msg);
        return;
    }
    case 0x110013:
    case 0x110014: {
        // The entry's index is the number of the category list the combo box belongs to, not its
        // selected line. It is checked because it indexes the filter arrays.
        const int32_t k = entry.anValues[2];
        if (k < 0 || k >= kListCount)
            return;
        CTaskNode* node = g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]);
        const CUIComboBox* combo = dynamic_cast<const CUIComboBox*>(node);
        if (combo == nullptr)
            return;
        if (entry.nBindingId == 0x110013)
            m_anFilterA[k] = combo->GetSelectedIndex();
        else
            m_anFilterB[k] = combo->GetSelectedIndex();
        RebuildLists();
        return;
    }
    default:
        return;
    }
}

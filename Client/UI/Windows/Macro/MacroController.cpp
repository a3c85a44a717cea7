/*
 * Keeps a store of macros and a paged table of slots, and plays a started macro line by line.
 * Input arrives by two routes, task messages in OnCommand and control events in OnBoundControl,
 * and both lead to the same slot and run methods. StartMacro only sets the running position;
 * UpdateState later hands one line at a time to PlayLine, which sends it to the text panel. Page
 * changes go out through Notify, which sets the bar's label and then refreshes the bar. Macros and
 * the saved page are statics, while slots, current page and running position belong to the
 * controller and are reset by Activate.
 */
#include "Client/UI/Windows/Macro/MacroController.h"

#include "Client/Base/GameClock.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Windows/Macro/MacroBar.h"
#include "Client/UI/Windows/Macro/MacroWindowParts.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr int kTextForbiddenFirst = 686;      // table 3: two characters a line may not start with
constexpr int kTextCommandCharacters = 165;   // table 1
constexpr int kListForbiddenWords = 207;      // table 1, looked at first
constexpr int kListForbiddenWords2 = 206;     // table 1
constexpr int kTextPutNamed = 1237;
constexpr int kTextPutNumbered = 1419;
constexpr int kTextClearedNamed = 1238;
constexpr int kTextClearedNumbered = 1420;
constexpr int kSoundSlot = 101;
constexpr int kSoundAssign = 129;
// Sent to two tasks: with a line's text to the text panel, and with a hovered cell's data to the
// skill panel.
constexpr int32_t kChatLineCommand = 0x5007C;
constexpr int32_t kLeaveSlotPanelCommand = 0x5004C;
constexpr int32_t kHoverCommand = 0x5007D;
constexpr int32_t kHoverMacroKind = 15;
constexpr int32_t kHoverListKind = 14;
constexpr int kNumberLabelType = 8;

// The store lives for the whole run, apart from any controller state.
S_MACRO s_aMacros[CMacroController::kMacroCount];
uint8_t s_nSavedPage = 0;

// Copies at most n units and terminates; the rest of the field is zeroed.
template <int N>
void CopyBounded(wchar_t (&out)[N], const wchar_t* text, int n)
{
    std::memset(out, 0, sizeof out);
    // The N - 1 bound keeps the last unit zero even if n is larger, and a null text leaves the
    // field empty.
    for (int i = 0; text && i < n && i < N - 1 && text[i] != 0; ++i)
        out[i] = text[i];
}

bool IsPage(int32_t page)
{
    return page >= 1 && page <= CMacroController::kPages;
}

// True when the line starts with the character followed by one of the list's words.
bool StartsWithListedWord(const wchar_t* line, wchar_t c, int list)
{
    const wchar_t* const* words = GetTextSlot1(list);
    const int count = GetTextParam1(list);
    if (!words || line[0] != c)
        return false;
    for (int i = count - 1; i >= 0; --i) {
        const wchar_t* w = words[i];
        // Only the word's own length is compared, so with the character / and the word ab the line
        // /abc matches too.
        const size_t n = w ? std::wcslen(w) : 0;
        // An empty word would refuse every line that starts with the character.
        if (n > 0 && std::wcsncmp(line + 1, w, n) == 0)
            return true;
    }
    return false;
}

} // namespace

// Gives a pointer into the static store, so a change through it is seen by everyone who reads the
// record. An index outside the store gives null, and callers rely on that as their range check.
S_MACRO* CMacroController::GetMacro(int index)
{
    return index >= 0 && index < kMacroCount ? &s_aMacros[index] : nullptr;
}

void CMacroController::SetMacro(int index, const wchar_t* name, const wchar_t* const* lines, int lineCount,
                                int32_t icon)
{
    S_MACRO* macro = GetMacro(index);
    if (!macro)
        return;
    // The whole record is rewritten: lines from lineCount on, or all of them when lines is null,
    // become empty instead of keeping their old text.
    CopyBounded(macro->szName, name, S_MACRO::kNameUnits - 1);
    for (int i = 0; i < S_MACRO::kLines; ++i)
        CopyBounded(macro->aszLines[i], lines && i < lineCount ? lines[i] : nullptr, S_MACRO::kLineUnits - 1);
    macro->nIcon = icon;
}

uint8_t CMacroController::GetSavedPage()
{
    return s_nSavedPage;
}

void CMacroController::SetSavedPage(uint8_t page)
{
    // Stored as given; the range check happens in Activate, where the value is read back.
    s_nSavedPage = page;
}

CMacroController::CMacroController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
    // Entries need the explicit empty mark because 0 is a valid macro index.
    for (int32_t& slot : m_anSlots)
        slot = kEmptySlot;
}

void CMacroController::Activate()
{
    CUIController::Activate();
    // Each activation empties the slot table and stops a running macro; the macro records and the
    // saved page are statics and survive it.
    for (int32_t& slot : m_anSlots)
        slot = kEmptySlot;
    m_nRunningMacro = 0;
    m_nRunningLine = kIdleLine;
    m_nWaitMs = 0;
    m_nLastLineMs = 0;
    // The saved page is 0 until the first page change: the bar starts on page 1 then.
    m_nPage = IsPage(s_nSavedPage) ? s_nSavedPage : 1;
}

void CMacroController::UpdateState()
{
    const uint32_t now = GetAppTimeMs();
    // A line number above kLines means nothing is playing, and the counter reaches that state by
    // itself after the last line. The comparison is strict, so a wait of 2000 holds the next line
    // until more than 2000 ms have passed. At most one line is played per call.
    if (m_nRunningLine <= S_MACRO::kLines && ElapsedMs(m_nLastLineMs, now) > static_cast<uint32_t>(m_nWaitMs)) {
        // The wait, the line number and the time are all updated before PlayLine, so a CMD_WAIT or
        // CMD_USE_MACRO handled while the line is being sent is not overwritten afterwards.
        m_nWaitMs = 0;
        const int32_t line = m_nRunningLine;
        ++m_nRunningLine;
        m_nLastLineMs = now;
        PlayLine(m_nRunningMacro, line);
    }
    // Key labels are rewritten only when the key bindings report a change; slots and page stay as
    // they are.
    if (g_KeyBindings.TakeChangedNotice3())
        Notify(Binding(0x0B), 0);
}

int CMacroController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    const auto w0 = static_cast<int32_t>(msg.anParam[0]);
    const auto w1 = static_cast<int32_t>(msg.anParam[1]);
    switch (msg.nSubId) {
    // The limit is tested on the count of seconds before multiplying, so a huge count cannot
    // overflow: 5 gives 5000, 90 gives 60000.
    case CMD_WAIT:
        // A negative count waits nothing; more than a minute waits a minute.
        m_nWaitMs = w0 <= 0 ? 0 : (w0 > kLongestWaitMs / 1000 ? kLongestWaitMs : w0 * 1000);
        break;
    case CMD_USE_MACRO:
        StartMacro(w0);
        break;
    case CMD_USE_SLOT:
        RunSlot(w0);
        break;
    // A page out of range leaves the current one in place, but the notice still goes out and
    // redraws the bars. The saved page is not touched here, only in ChangePage.
    case CMD_SET_PAGE:
        if (IsPage(w0))
            m_nPage = w0;
        Notify(Binding(0x00), 0);
        break;
    // This command counts slots from 0 in its second word, whereas CMD_USE_SLOT counts from 1 in
    // its first, hence the + 1.
    case CMD_RUN_SLOT:
        if (static_cast<uint32_t>(w1) < static_cast<uint32_t>(kSlotsPerPage))
            RunSlot(w1 + 1);
        break;
    case CMD_CLEAR_SLOT:
        ClearSlot(w1);
        break;
    case CMD_PUT_IN_FREE:
        PutInFirstFree(w1);
        break;
    default:
        break;
    }
    return 1;
}

// Reads a slot of the current page, counted from 0: on page 2, slot 3 is entry 13. A bad slot or
// page reads as empty, so callers need no check of their own.
int32_t CMacroController::GetSlot(int slot) const
{
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kSlotsPerPage) || !IsPage(m_nPage))
        return kEmptySlot;
    return m_anSlots[(m_nPage - 1) * kSlotsPerPage + slot];
}

void CMacroController::StartMacro(int32_t number)
{
    // Macros are numbered from 1 here, so number 7 runs record 6, and 0 is refused.
    if (number < 1 || number > kMacroCount)
        return;
    // Any macro still playing is replaced, and its pending wait is dropped so that it does not
    // delay the first line of the new one.
    m_nWaitMs = 0;
    m_nRunningMacro = number - 1;
    m_nRunningLine = 1;
}

void CMacroController::RunSlot(int32_t slot)
{
    if (slot < 1 || slot > kSlotsPerPage)
        return;
    // Nothing is played unless both the slot panel task and the HUD root exist.
    CTaskNode* slotPanel = g_RootTask.FindTask(kTaskHudMacroSlotPanel);
    if (!slotPanel || !g_UIManager.GetHudRoot())
        return;
    auto* panelWindow = dynamic_cast<CUIElement*>(slotPanel);
    // The null test comes first because a failed cast would otherwise equal a missing active
    // window.
    if (panelWindow != nullptr && CUIElement::GetActiveWindow() == panelWindow) {
        S_TASK_MESSAGE leave(kTaskHudTargetPanel, TASK_KIND_DATA, kLeaveSlotPanelCommand);
        SendTaskMessage(leave);
    }
    PlayUISound(kSoundSlot, false);
    // An empty slot (-1) names macro 0, which starts nothing.
    StartMacro(GetSlot(slot - 1) + 1);
}

void CMacroController::ClearSlot(int32_t slot)
{
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kSlotsPerPage) || !IsPage(m_nPage))
        return;
    // A reference into the table, so the assignment below empties the slot itself.
    int32_t& entry = m_anSlots[(m_nPage - 1) * kSlotsPerPage + slot];
    // The message needs the macro index, so it is shown before the entry is overwritten. Clearing
    // an empty slot shows no message.
    if (entry != kEmptySlot)
        ShowMacroMessage(entry, kTextClearedNamed, kTextClearedNumbered);
    entry = kEmptySlot;
    // Each slot has its own binding, from 0x01 for slot 0 to 0x0A for slot 9; Notify clears the
    // slot controls bound to it.
    Notify(Binding(0x01 + slot), 0);
}

void CMacroController::PutInFirstFree(int32_t macroIndex)
{
    if (macroIndex < 0 || macroIndex >= kMacroCount)
        return;
    // The search covers all pages from the first entry, not just the page on display, and does not
    // look for the macro in other slots. With a full table the method ends without sound or
    // message.
    for (int entry = 0; entry < kSlotCount; ++entry) {
        if (m_anSlots[entry] != kEmptySlot)
            continue;
        PlayUISound(kSoundAssign, false);
        m_anSlots[entry] = macroIndex;
        // The bar turns to the page that took the macro: entry 23 gives 23 / 10 + 1 = 3.
        m_nPage = entry / kSlotsPerPage + 1;
        ShowMacroMessage(macroIndex, kTextPutNamed, kTextPutNumbered);
        Notify(Binding(0x00), 0);
        return;
    }
}

void CMacroController::ChangePage(int step)
{
    // A bar drag carries a slot number relative to the page. It is cancelled before the page
    // changes, since DropOnSlot would otherwise apply that number to the new page.
    if (CUIManager::GetBuilt().GetDragKind() == kBarDragKind)
        CUIManager::GetBuilt().CancelDrag();
    int32_t page = IsPage(m_nPage) ? m_nPage : 1;
    // Only the sign of the step counts, and 0 goes forward. The pages form a ring: back from page
    // 1 leads to the last page, forward from the last to page 1.
    page += step < 0 ? -1 : 1;
    if (page < 1)
        page = kPages;
    if (page > kPages)
        page = 1;
    m_nPage = page;
    // Kept outside the controller so that the next Activate reopens this page.
    s_nSavedPage = static_cast<uint8_t>(page);
    Notify(Binding(0x00), 0);
}

// Sends one line, counted from 1, to the text panel. An empty or refused line sends nothing but
// still uses up its turn, because UpdateState has already moved on to the next.
void CMacroController::PlayLine(int32_t macroIndex, int32_t line)
{
    const S_MACRO* macro = GetMacro(macroIndex);
    if (!macro || line < 1 || line > S_MACRO::kLines)
        return;
    const wchar_t* text = macro->aszLines[line - 1];
    if (text[0] == 0)
        return;
    // If the text is missing or shorter than two characters, no line is sent at all.
    const wchar_t* forbidden = GetText3(kTextForbiddenFirst);
    if (!forbidden || std::wcslen(forbidden) < 2 || text[0] == forbidden[0] || text[0] == forbidden[1])
        return;
    const wchar_t* commandCharacters = GetText1(kTextCommandCharacters);
    // Every command character is tried against both word lists, and one match drops the line. A
    // missing or empty string starts the loop at -1, so it does not run.
    for (int i = commandCharacters ? static_cast<int>(std::wcslen(commandCharacters)) - 1 : -1; i >= 0; --i) {
        if (StartsWithListedWord(text, commandCharacters[i], kListForbiddenWords) ||
            StartsWithListedWord(text, commandCharacters[i], kListForbiddenWords2))
            return;
    }
    // The message carries a pointer into the static macro store, not a copy of the text; a later
    // SetMacro for this record rewrites the same memory.
    S_TASK_MESSAGE chat(kTaskHudTextPanel, TASK_KIND_DATA, kChatLineCommand, reinterpret_cast<TaskPayloadWord>(text));
    SendTaskMessage(chat);
}

void CMacroController::ShowMacroMessage(int32_t macroIndex, int namedText, int numberedText)
{
    const S_MACRO* macro = GetMacro(macroIndex);
    if (!macro)
        return;
    wchar_t line[UI_TEXT_CAPACITY];
    // The two formats take different arguments, a name or a number, so this choice must agree with
    // the one below. An unnamed macro is shown by its number from 1: record 6 appears as 7.
    const wchar_t* format = GetText3(macro->szName[0] != 0 ? namedText : numberedText);
    if (!format)
        return;
    if (macro->szName[0] != 0)
        FormatText(line, format, static_cast<const wchar_t*>(macro->szName));
    else
        FormatText(line, format, macroIndex + 1);
    ShowInfo(line, 1);
}

int CMacroController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // The binding decides which value holds the slot: anValues[3] when running or dropping,
    // anValues[2] when clearing. The ids do not mean the same as in Notify, where 0x01 to 0x0A
    // each stand for one slot.
    switch (entry.nBindingId) {
    case Binding(0x00):
        SaveMacro(entry);
        break;
    case Binding(0x03):
        DropOnSlot(entry);
        break;
    case Binding(0x05): {
        // Only a slot of the bar is a slot being dragged: another drag's value names no slot.
        const S_UI_DRAG_INFO drag = CUIManager::GetBuilt().GetDragInfo();
        if (drag.nKind != kBarDragKind)
            break;
        // The drag was copied into a local above, so its slot number is still at hand after the
        // cancel.
        CUIManager::GetBuilt().CancelDrag();
        ClearSlot(drag.nValue);
        break;
    }
    case Binding(0x09):
        HoverBarSlot(entry);
        break;
    case Binding(0x0A):
        HoverListEntry(entry);
        break;
    // This hover message carries only the kind, without the index, position and size that
    // HoverBarSlot sends.
    case Binding(0x01): {
        S_TASK_MESSAGE hover(kTaskHudSkillPanel, TASK_KIND_DATA, kHoverCommand, kHoverMacroKind);
        SendTaskMessage(hover);
        break;
    }
    case Binding(0x02):
        if (static_cast<uint32_t>(entry.anValues[3]) < static_cast<uint32_t>(kSlotsPerPage))
            RunSlot(static_cast<int32_t>(entry.anValues[3]) + 1);
        break;
    case Binding(0x04):
        PutInFirstFree(static_cast<int32_t>(entry.anValues[3]));
        break;
    case Binding(0x06):
        ClearSlot(static_cast<int32_t>(entry.anValues[2]));
        break;
    case Binding(0x07):
        ChangePage(-1);
        break;
    case Binding(0x08):
        ChangePage(1);
        break;
    default:
        break;
    }
    return 1;
}

void CMacroController::Notify(int32_t bindingId, int /*force*/)
{
    const std::vector<S_UI_BINDING_REF>* bound = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (bound == nullptr)
        return;
    // The loop runs over a copy, so a control that changes the registry while it is being updated
    // does not invalidate the iteration.
    const std::vector<S_UI_BINDING_REF> controls = *bound;
    for (const S_UI_BINDING_REF& ref : controls) {
        if (ref.pControl == nullptr)
            continue;
        // The type code selects the branch, and the cast then guards against a control that has
        // the code but not the class.
        const int32_t type = ref.pControl->GetTypeCode();
        if (bindingId == Binding(0x00) && type == kNumberLabelType) {
            if (auto* label = dynamic_cast<CUINumberLabel*>(ref.pControl))
                label->SetValue(m_nPage);
        } else if (bindingId == Binding(0x00) && type == CMacroBar::kTypeCode) {
            if (auto* bar = dynamic_cast<CMacroBar*>(ref.pControl)) {
                // The bar shows the page its own label holds: the label takes the page first.
                if (bar->GetPageLabel() != nullptr)
                    bar->GetPageLabel()->SetValue(m_nPage);
                bar->Refresh();
            }
        } else if (bindingId == Binding(0x0B) && type == CMacroBar::kTypeCode) {
            if (auto* bar = dynamic_cast<CMacroBar*>(ref.pControl))
                bar->ShowKeys();
        } else if (bindingId >= Binding(0x01) && bindingId <= Binding(0x0A) && type == UI_CONTROL_SLOT) {
            // The cell is emptied whatever the slot table holds, so a notice on these ids fits
            // only a slot that has just been cleared.
            CMacroBar::ClearSlot(ref.pControl);
        }
    }
}

// ---------------------------------------------------------------- macro bar and macro window

void CMacroController::SaveMacro(const S_BINDING_ENTRY& entry)
{
    // All controls are fetched and checked before SetMacro is called, so a missing window, field
    // or control leaves the stored macro unchanged.
    auto* window = dynamic_cast<IMacroWindowParts*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
    if (window == nullptr)
        return;
    CUIEditBox* name = window->GetNameField();
    CUILabel* number = window->GetNumberControl();
    CUIPagedList* list = window->GetMacroList();
    CUILabel* icon = window->GetIconChooser();
    const wchar_t* lines[IMacroWindowParts::kLineFields] = {};
    for (int i = 0; i < IMacroWindowParts::kLineFields; ++i) {
        CUIEditBox* field = window->GetLineField(i);
        if (field == nullptr)
            return;
        lines[i] = field->GetEditText();
    }
    if (name == nullptr || number == nullptr || list == nullptr || icon == nullptr)
        return;
    S_TASK_MESSAGE value;
    // One message object serves both reads, so the macro number is taken out before the icon
    // control writes its own value.
    number->GetValue(value);
    const auto macroNumber = static_cast<int32_t>(value.anParam[0]);
    icon->GetValue(value);
    const auto iconNumber = static_cast<int32_t>(value.anParam[0]);
    // A number outside 1..100 names no record.
    if (macroNumber < 1 || macroNumber > kMacroCount)
        return;
    // The window counts macros from 1: number 100 goes to record 99, the last one.
    SetMacro(macroNumber - 1, name->GetEditText(), lines, IMacroWindowParts::kLineFields, iconNumber);
    list->RefreshCells();
    // The bar's cells hold their own tooltip and icon, so an edited macro shows there only after a
    // refresh.
    Notify(Binding(0x00), 0);
}

void CMacroController::DropOnSlot(const S_BINDING_ENTRY& entry)
{
    const auto slot = static_cast<int32_t>(entry.anValues[3]);
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kSlotsPerPage) || !IsPage(m_nPage))
        return;
    // The bar may be null; the table is changed all the same, and only the direct redraw is left
    // out.
    auto* bar = dynamic_cast<CMacroBar*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
    const S_UI_DRAG_INFO drag = CUIManager::GetBuilt().GetDragInfo();
    // Points at the first entry of the current page, for page 2 entry 10, so both branches can
    // index by slot number.
    int32_t* page = &m_anSlots[(m_nPage - 1) * kSlotsPerPage];
    // A drag from the list carries a macro index, a drag from the bar a slot number, so each
    // branch checks the value against its own limit.
    if (drag.nKind == kListDragKind) {
        if (static_cast<uint32_t>(drag.nValue) >= static_cast<uint32_t>(kMacroCount))
            return;
        PlayUISound(kSoundAssign, false);
        // Whatever the slot held is replaced and not moved elsewhere.
        page[slot] = drag.nValue;
        if (bar != nullptr)
            bar->SetSlot(slot, drag.nValue);
        CUIManager::GetBuilt().CancelDrag();
        ShowMacroMessage(drag.nValue, kTextPutNamed, kTextPutNumbered);
    } else if (drag.nKind == kBarDragKind) {
        const int32_t from = drag.nValue;
        if (static_cast<uint32_t>(from) >= static_cast<uint32_t>(kSlotsPerPage))
            return;
        PlayUISound(kSoundAssign, false);
        // The two slots are swapped: dropping on an empty slot moves the macro and leaves its old
        // slot empty, and dropping a slot on itself changes nothing.
        const int32_t moved = page[from];
        page[from] = page[slot];
        page[slot] = moved;
        if (bar != nullptr) {
            // An empty entry is passed as kMacroCount, the first index GetMacro rejects, which
            // makes SetSlot clear the cell.
            bar->SetSlot(from, page[from] < 0 ? kMacroCount : page[from]);
            bar->SetSlot(slot, page[slot] < 0 ? kMacroCount : page[slot]);
        }
        CUIManager::GetBuilt().CancelDrag();
    }
}

void CMacroController::HoverBarSlot(const S_BINDING_ENTRY& entry)
{
    const auto slot = static_cast<int32_t>(entry.anValues[3]);
    // The grid is found through the entry's owner, not through its values as the bar and the macro
    // window are. An empty slot sends no hover message.
    auto* grid = dynamic_cast<CUISlotGrid*>(g_RootTask.FindTask(entry.nOwnerClassCode, entry.nOwnerId));
    if (grid == nullptr || GetSlot(slot) == kEmptySlot)
        return;
    const CUISlot* cell = grid->GetCell(slot);
    if (cell == nullptr)
        return;
    // Position and size are locals whose addresses travel in the message, so they are valid only
    // until this method returns.
    CUIPoint position = cell->GetScreenPosition();
    CUIPoint size = cell->GetSize();
    S_TASK_MESSAGE hover(kTaskHudSkillPanel, TASK_KIND_DATA, kChatLineCommand, kHoverMacroKind, 0, slot, slot,
                         reinterpret_cast<TaskPayloadWord>(&position), reinterpret_cast<TaskPayloadWord>(&size));
    SendTaskMessage(hover);
}

void CMacroController::HoverListEntry(const S_BINDING_ENTRY& entry)
{
    auto* window = dynamic_cast<IMacroWindowParts*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
    CUIPagedList* list = window != nullptr ? window->GetMacroList() : nullptr;
    const auto index = static_cast<int32_t>(entry.anValues[2]);
    const CUISlot* cell = list != nullptr ? list->GetCellOfEntry(index) : nullptr;
    if (cell == nullptr)
        return;
    // Reached only when the entry has a cell, so an entry without one is neither selected nor
    // reported.
    list->Select(index, true);
    // As in HoverBarSlot, the receiver gets the addresses of these locals and must not keep them.
    CUIPoint position = cell->GetScreenPosition();
    CUIPoint size = cell->GetSize();
    S_TASK_MESSAGE hover(kTaskHudSkillPanel, TASK_KIND_DATA, kChatLineCommand, kHoverListKind, 0, index,
                         static_cast<int32_t>(entry.anValues[3]), reinterpret_cast<TaskPayloadWord>(&position),
                         reinterpret_cast<TaskPayloadWord>(&size));
    SendTaskMessage(hover);
}

CUIController* MakeMacroController(int32_t /*controllerId*/)
{
    // The id argument is ignored because the constructor always registers under kControllerId. The
    // caller receives a new heap object.
    return new CMacroController();
}

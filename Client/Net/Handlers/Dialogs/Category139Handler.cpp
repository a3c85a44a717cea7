/*
 * Turns a received category-139 notice into a change of game state and then into an event. The
 * type of the notice picks the Apply overload, which writes to the category-12 state, its list or
 * the small value states; Finish then fires the event that EventOf finds for the id. The order
 * matters because the event carries only a 0, so listeners have to read what Apply stored. The
 * converters and DropCategory12Entry stand outside the handler struct because the category-12
 * replies use them too.
 */
#include "Client/Net/Handlers/Dialogs/Category139Handler.h"

#include "Client/Base/EventBus.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/Dialogs/SceneEventNotices.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIServices.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kInfoLineKind = 1;

CCategory12State& State(CGameStateTask& g)
{
    return g.GetFeatureStates().m_Category12;
}

CCategory12List& List(CGameStateTask& g)
{
    return g.GetFeatureStates().m_Category12List;
}

const CDataTable* EntryTable()
{
    return g_DataTableRegistry.GetTable(kCategory12EntryTableId);
}

} // namespace

// The numbering shifts between the two structures: value2 becomes valueA, and text1 to text3
// become text0 to text2. The flag withPairs is the caller's choice: reply 8 of category 12 passes
// true, while notice 1 works it out from its values.
S_CATEGORY12_DETAIL ToCategory12Detail(const S_MARKER_DETAIL& n, bool withPairs)
{
    S_CATEGORY12_DETAIL d = {};
    d.entryId = n.entryId;
    d.valueA = n.value2;
    d.valueB = n.value3;
    d.text0 = n.text1.text;
    d.length0 = n.text1.length;
    d.text1 = n.text2.text;
    d.length1 = n.text2.length;
    d.text2 = n.text3.text;
    d.length2 = n.text3.length;
    d.countA = n.countA;
    d.countB = n.countB;
    // All pair slots are copied, used or not; countA and countB go along unchanged.
    for (int i = 0; i < kMarkerPairCapacity; ++i) {
        d.anFirstA[i] = n.pairsA[i].first;
        d.anSecondA[i] = n.pairsA[i].second;
        d.anFirstB[i] = n.pairsB[i].first;
        d.anSecondB[i] = n.pairsB[i].second;
    }
    d.bWithPairs = withPairs;
    return d;
}

int ToCategory12Rows(const S_MARKER_BOARD& n, S_CATEGORY12_ROW (&rows)[kMarkerBoardCapacity])
{
    // Keeps the loop inside both arrays: with a capacity of 64, a count of 70 gives 64. Rows past
    // the count are not written, so callers pass a zeroed array.
    const int count = std::max(0, std::min<int>(n.count, kMarkerBoardCapacity));
    for (int i = 0; i < count; ++i) {
        const S_MARKER_ENTRY& e = n.entries[i];
        // The values are matched by position, so this order must follow the member order of
        // S_CATEGORY12_ROW.
        rows[i] = {e.entryId, e.x, e.y, e.kind, e.link1, e.link2, e.label.text, e.label.length, e.name.text,
                   e.name.length};
    }
    return count;
}

void ShowEntryText(int textId, const wchar_t* name)
{
    const wchar_t* format = GetText3(textId);
    // A missing or empty text shows no line at all, while a null name still shows the text with an
    // empty name.
    if (!format || !*format)
        return;
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, UI_TEXT_CAPACITY, format, name ? name : L"");
    GetUIServices().ShowSystemMessage(line, kInfoLineKind);
}

bool DropCategory12Entry(CGameStateTask& gameState, int32_t id)
{
    CCategory12State& state = State(gameState);
    // Written before the lookup, so it changes even when no entry has the id. It keeps the low 16
    // bits only: 65537 is stored as 1, while the lookup uses the full id.
    state.m_nLastRemoved = static_cast<uint16_t>(id);
    S_CATEGORY12_ENTRY* entry = state.FindEntry(id);
    if (!entry)
        return false;
    // The name belongs to the entry, so the line must be shown before RemoveEntry.
    ShowEntryText(kEntryRemovedText, entry->name);
    return state.RemoveEntry(id);
}

CDeferredNoticeQueue& CCategory139Handler::NoticeQueue(CGameStateTask& gameState)
{
    return gameState.GetFeatureStates().m_NoticeQueue;
}

// Searches the table from the top and returns a pointer into it. The table is static, so the
// pointer stays valid after the return. An id without a row gives null, which Finish takes as no
// event to fire.
const S_EVENT_ID* CCategory139Handler::EventOf(int id)
{
    static constexpr struct {
        int id;
        S_EVENT_ID event;
    } kEvents[] = {
        {1, kEventEntryDetailed},     {2, kEventEntryFinished},   {3, kEventEntryRemoved},
        {9, kEventPromptDialog1},     {10, kEventPromptDialog2},  {11, kEventPromptDialog3},
        {12, kEventPromptChoices},    {13, kEventPromptMessage},  {14, kEventNoticeText},
        {15, kEventPromptClose},      {18, kEventEntryAdded},     {19, kEventBoardPoint1},
        {20, kEventBoardPoint2},      {21, kEventBoardPoint3},    {22, kEventBoardPoint4},
        {23, kEventBoardArea1},       {24, kEventBoardArea2},     {25, kEventBoardArea3},
        {26, kEventBoardArea4},       {27, kEventBoardPosition},  {28, kEventBoardValue},
        {29, kEventBoardSignal},      {30, kEventBoardRows},      {31, kEventBoardFirstRow},
        {32, kEventBoardChain},       {33, kEventBoardFirstByte}, {34, kEventBoardBytes},
        {35, kEventBoardFirstRowAgain}, {36, kEventBoardOneRow},  {37, kEventBoardBytesAndRow},
        {38, kEventBoardCleared},     {40, kEventPromptDialog4},  {42, kEventPromptWideMessage},
        {43, kEventPromptDialog5},    {44, kEventPromptDialog6},  {45, kEventEntryProgress},
        {46, kEventEntryConditions},  {49, kEventFinishedIds},    {51, kEventNoticeIndex},
        {52, kEventNoticeCounter},    {53, kEventNoticeFlag},     {54, kEventNoticeCurrent},
    };
    for (const auto& row : kEvents)
        if (row.id == id)
            return &row.event;
    return nullptr;
}

// A refusal wins over the notice's own event: notice 3 for an unknown entry fires
// kEventBoardRefused, not kEventEntryRemoved. An applied notice without an event stays silent
// here.
void CCategory139Handler::Finish(bool applied, const S_EVENT_ID* event)
{
    if (!applied)
        g_EventBus.Fire(kEventBoardRefused, 0);
    else if (event)
        g_EventBus.Fire(*event, 0);
}

// ---- Entries ----

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_1& n)
{
    S_CATEGORY12_ENTRY* entry = State(g).FindEntry(n.entryId);
    if (!entry)
        return false;
    ShowEntryText(kEntryDetailedText, entry->name);
    // Set only once the entry is found, unlike the last finished and last removed ids, which are
    // written before their lookup.
    State(g).m_nLastUpdated = static_cast<uint16_t>(n.entryId);
    // WithPairs decides from value2 and value3 whether the pairs count for this notice.
    entry->ApplyNotice(ToCategory12Detail(n, S_NTF_139_1::WithPairs(n.value2, n.value3)));
    return true;
}

// Finishing: the entry's id joins its group's finished ids, then the entry leaves with text
// 1452. The entry is removed as the category-12 state's own rule has it, not unlinked from the
// link map first: unlinking would throw away the finished ids that notice 49 gathered. An id of
// the entry table without an entry still shows the row's name.
bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_2& n)
{
    CCategory12State& state = State(g);
    // Recorded even when the notice is refused further down.
    state.m_nLastFinished = static_cast<uint16_t>(n.value);
    const CDataTable* table = EntryTable();
    if (S_CATEGORY12_ENTRY* entry = state.FindEntry(n.value)) {
        // The group key and id are read from the entry, so this has to come before RemoveEntry.
        // The id is cut to its low 16 bits: 0x1000C joins the group as 0x000C.
        state.AddFinishedId(static_cast<uint32_t>(entry->groupKey), entry->entryId & 0xFFFF, table);
        ShowEntryText(kEntryFinishedText, entry->name);
        return state.RemoveEntry(n.value);
    }
    // From here on the id is taken as 16 bits and turned into a table key by taking off the base,
    // so base + 5 looks for key 5. Smaller ids cannot be table ids and are refused.
    const int32_t id = static_cast<uint16_t>(n.value);
    if (id < kCategory12TableIdBase)
        return false;
    const CTableRowRef row = FindCategory12Row(table, id - kCategory12TableIdBase);
    if (!row.IsValid())
        return false;
    // The text behind c_str() lasts until the call ends, even if GetText returns a temporary
    // string.
    ShowEntryText(kEntryFinishedText, row.GetText(2).c_str());
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_3& n)
{
    return DropCategory12Entry(g, n.value);
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_18& n)
{
    // The id is cut to 16 bits before it is added. A null result makes the notice a refusal, and
    // no line is shown.
    S_CATEGORY12_ENTRY* entry = State(g).AddEntry(static_cast<uint16_t>(n.value), EntryTable());
    if (!entry)
        return false;
    ShowEntryText(kEntryAddedText, entry->name);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_45& n)
{
    S_CATEGORY12_ENTRY* entry = State(g).FindEntry(n.entryId);
    if (!entry)
        return false;
    // Notices 45 and 46 share this field; their events, kEventEntryProgress and
    // kEventEntryConditions, tell which of the two happened.
    State(g).m_nLastChanged = static_cast<uint16_t>(n.entryId);
    entry->SetConditionProgress(n.value2, n.value3, n.value4);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_46& n)
{
    S_CATEGORY12_ENTRY* entry = State(g).FindEntry(n.entryId);
    if (!entry)
        return false;
    State(g).m_nLastChanged = static_cast<uint16_t>(n.entryId);
    S_CATEGORY12_CONDITION conditions[kEntrySubRowCapacity] = {};
    // The count is cut to the array's size before it is used both for the loop and for
    // SetConditions, so the two agree.
    const int count = std::max(0, std::min<int>(n.count, kEntrySubRowCapacity));
    for (int i = 0; i < count; ++i) {
        const S_ENTRY_SUB_ROW& r = n.rows[i];
        conditions[i] = {r.text.text, r.text.length, r.value1, r.value2, r.value3};
    }
    entry->SetConditions(conditions, count);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_49& n)
{
    // At most 100 ids are passed on: a count of 120 becomes 100. The entry table goes with them,
    // as it does in AddFinishedId for notice 2.
    State(g).SetFinishedIds(static_cast<uint32_t>(n.value), n.values.values,
                            std::max(0, std::min<int>(n.values.count, 100)), EntryTable());
    return true;
}

// ---- Prompts ----

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_9& n)
{
    // Notices 9 and 12 store the same two texts and differ only in the event that follows,
    // kEventPromptDialog1 or kEventPromptChoices.
    State(g).SetHeaderText(n.text1.text, n.text1.length);
    State(g).SetSecondText(n.text2.text, n.text2.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_12& n)
{
    State(g).SetHeaderText(n.text1.text, n.text1.length);
    State(g).SetSecondText(n.text2.text, n.text2.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_10& n)
{
    // Notices 10 and 11 replace the header text alone; a second text set by an earlier notice 9 or
    // 12 is not touched by this call.
    State(g).SetHeaderText(n.text.text, n.text.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_11& n)
{
    State(g).SetHeaderText(n.text.text, n.text.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_13& n)
{
    // Only the first text is stored.
    State(g).SetHeaderText(n.text1.text, n.text1.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_14& n)
{
    // Both the value and the text are in place before Finish fires kEventNoticeText.
    State(g).SetNoticeValue(n.value);
    State(g).SetHeaderText(n.text.text, n.text.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_15&)
{
    // There is nothing to store. Returning true makes Finish fire kEventPromptClose, the same
    // event that a successful reply 15 of category 12 fires.
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_16& n)
{
    // Fired here, ahead of the queue's change, because EventOf has no row for 16 and Finish stays
    // silent.
    g_EventBus.Fire(kEventPanelUnlock, 0);
    NoticeQueue(g).ApplyPanelUnlock(n.value);
    return true;
}

// The second value is kept as the game state's notice value and as the prompt's answer word; the
// kind byte holds the notice's value only while its event runs.
bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_17& n)
{
    g.m_nNoticeValue = n.value2;
    CCategory12State& state = State(g);
    state.SetAnswerWord(n.value2);
    // The old byte is saved so that the notice's value can be lent to the listeners: with 3 stored
    // and a notice of 7, they read 7 during Fire, and afterwards the byte is 3 again. A listener
    // that needs the kind must read it inside the event.
    const uint8_t previous = state.GetModeByte();
    state.SetModeByte(n.value1);
    g_EventBus.Fire(kEventNoticeKind, 0);
    state.SetModeByte(previous);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_39& n)
{
    // The whole notice is handed over, and no event follows, since id 39 has no row in EventOf.
    PlaySceneEventNotice(n);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_40& n)
{
    std::vector<S_CATEGORY12_TEXT_ITEM> items;
    // The count is limited before reserve, so a negative one cannot turn into a huge size.
    const int count = std::max(0, std::min<int>(n.count, kDialogListCapacity));
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back({n.items[i].text.text, n.items[i].text.length, n.items[i].value});
    // The item array is a local vector that ends with this method, so its address is good only
    // during the call. The order table is looked up anew for each notice.
    State(g).SetTexts(n.text.text, n.text.length, n.value1, items.data(), count,
                      g_DataTableRegistry.GetTable(kCategory12TextOrderTableId));
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_42& n)
{
    State(g).SetHeaderText(n.text1.text, n.text1.length);
    return true;
}

// The three pair places are taken as they stand, whatever the count says.
bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_43& n)
{
    State(g).SetHeaderText(n.text.text, n.text.length);
    int32_t values[8] = {};
    // Stops at whichever ends first, the array or the count. A count of 3 fills values[0] to
    // values[2] and leaves the other five at 0.
    for (int i = 0; i < 8 && i < n.values.count; ++i)
        values[i] = n.values.values[i];
    int32_t first[3] = {};
    int32_t second[3] = {};
    for (int i = 0; i < 3; ++i) {
        first[i] = n.pairs[i].first;
        second[i] = n.pairs[i].second;
    }
    State(g).SetPairs(values, first, second, n.value2, n.value3);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_44& n)
{
    State(g).SetHeaderText(n.text.text, n.text.length);
    int32_t first[kDialogPairCapacity] = {};
    int32_t second[kDialogPairCapacity] = {};
    // Every slot is copied whatever the count says; the count itself goes along as received.
    for (int i = 0; i < kDialogPairCapacity; ++i) {
        first[i] = n.pairs[i].first;
        second[i] = n.pairs[i].second;
    }
    State(g).SetPairList(first, second, n.count);
    return true;
}

// ---- The board's list and values ----

template <uint8_t I>
bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_POINT<I>& n)
{
    // Notice 22 passes 0 as the third value, where 19, 20 and 21 pass their own value3. The choice
    // is fixed at compile time by the id in the type.
    List(g).SetPointA(n.value1, n.value2, I == 22 ? int16_t{0} : n.value3);
    return true;
}

template <uint8_t I>
bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_AREA<I>& n)
{
    // The same pattern as for the points: 26 passes 0 as the fifth value, while 23, 24 and 25 pass
    // value5.
    List(g).SetPoints(n.value1, n.value2, n.value3, n.value4, I == 26 ? int16_t{0} : n.value5);
    return true;
}

// The two templates are defined in this source file, but Handle in the header calls them from
// wherever it is instantiated. These lines create the code for each id; without them the linker
// would not find it, so a further point or area id needs its own line.
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_19&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_20&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_21&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_22&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_23&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_24&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_25&);
template bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_26&);

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_27& n)
{
    List(g).SetPointC(n.value1, n.value2, n.value3);
    return true;
}

// Sets the board's value 2, as the category-12 list, which owns the board's values, has it
// (as for finishing above).
bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_28& n)
{
    List(g).SetValue2(n.value);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask&, const S_NTF_139_29&)
{
    // Nothing is stored; returning true lets kEventBoardSignal fire.
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_30& n)
{
    S_CATEGORY12_ROW rows[kMarkerBoardCapacity] = {};
    ToCategory12Rows(n, rows);
    List(g).SetRows(n.value1, n.value2, n.count, rows);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_31& n)
{
    List(g).SetFirstRow(n.value1, n.value2, n.value3);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_35& n)
{
    // Does the same as notice 31; listeners can tell them apart only by the event,
    // kEventBoardFirstRow or kEventBoardFirstRowAgain.
    List(g).SetFirstRow(n.value1, n.value2, n.value3);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_32& n)
{
    // The positions are split into three parallel arrays, where the same index belongs to the same
    // position: a takes the entry ids, b the x and c the y values. Slots past the count stay 0.
    uint8_t a[kMarkerBoardCapacity] = {};
    int16_t b[kMarkerBoardCapacity] = {};
    int16_t c[kMarkerBoardCapacity] = {};
    const int count = std::max(0, std::min<int>(n.count, kMarkerBoardCapacity));
    for (int i = 0; i < count; ++i) {
        a[i] = n.positions[i].entryId;
        b[i] = n.positions[i].x;
        c[i] = n.positions[i].y;
    }
    List(g).SetRowChain(count, a, b, c, n.value);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_33& n)
{
    List(g).SetFirstByte(n.value);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_34& n)
{
    // No more than 64 bytes are passed on, so a block of 100 gives its first 64.
    List(g).SetBytes(n.block.data, std::min<int32_t>(n.block.length, 64));
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_36& n)
{
    List(g).SetOneRow(n.entryId, n.value2, n.label.text, n.label.length, n.name.text, n.name.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_37& n)
{
    // Joins what notices 34 and 36 bring separately, the bytes and one row, so listeners get a
    // single event after both are set. The byte block has the same limit of 64.
    List(g).SetBytesAndRow(n.value1, n.block.data, std::min<int32_t>(n.block.length, 64), n.value2, n.label.text,
                           n.label.length, n.name.text, n.name.length);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_38&)
{
    // The notice's content is not read; its arrival is the whole order.
    List(g).ClearRows();
    return true;
}

// ---- Single values ----

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_51& n)
{
    // Goes through a method of the value state, while notice 52 below assigns its field directly.
    g.GetFeatureStates().m_Category139Values.ApplyNotice51(n.value);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_52& n)
{
    g.GetFeatureStates().m_Category139Values.m_nValue = n.value;
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_53& n)
{
    // Notices 53 and 54 work on the same flags object: this one sets a flag, the other sets which
    // is current.
    g.GetFeatureStates().m_Category139Flags.SetFlag(n.value);
    return true;
}

bool CCategory139Handler::Apply(CGameStateTask& g, const S_NTF_139_54& n)
{
    g.GetFeatureStates().m_Category139Flags.SetCurrent(n.value);
    return true;
}

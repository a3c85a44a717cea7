/*
 * Holds the category-12 data between the server notices that write it and the windows that read
 * it. Entries are owned here and looked up by 16-bit id; adding one also creates the finished
 * group of its key, and finished ids are accepted only for a group that exists. Finished groups
 * are sorted on each change, and the text list once on arrival if its mode asks for it, so readers
 * just index them. Getters answer a bad index or missing key with a neutral value. Reset returns
 * everything to its starting state.
 */
#include "Client/GameState/Dialogs/Category12State.h"

#include "Client/Data/DataTableRegistry.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>

namespace {

// Bounds how many elements SetFinishedIds reads from the caller's array.
constexpr int kMaxFinishedIds = 100;

void CopyUtf8(wchar_t* field, int units, const char* text, int32_t length)
{
    std::wmemset(field, 0, static_cast<size_t>(units) + 1);
    if (text && length > 0)
        Utf8ToUtf16(field, units, text, length);
    field[units] = 0;
}

// Finished ids: ids without a row of the entry table first (in their order), then by column 0
// descending, then by the smaller id.
bool FinishedBefore(uint16_t a, uint16_t b, const CDataTable* table)
{
    // The table is keyed from 0, so id 0xC005 looks up row 5.
    const CTableRowRef rowA = FindCategory12Row(table, int32_t(a) - kCategory12TableIdBase);
    const CTableRowRef rowB = FindCategory12Row(table, int32_t(b) - kCategory12TableIdBase);
    // Two ids without rows compare false both ways, which makes them equal, and the stable sort
    // then keeps their order.
    if (!rowA.IsValid() || !rowB.IsValid())
        return !rowA.IsValid() && rowB.IsValid();
    // Compared as unsigned, so a column value of -1 counts as the largest and comes first among
    // the ids with rows.
    const uint32_t columnA = static_cast<uint32_t>(rowA.GetInt(0));
    const uint32_t columnB = static_cast<uint32_t>(rowB.GetInt(0));
    if (columnA != columnB)
        return columnA > columnB;
    return a < b;
}

// Rank of a code among the texts whose order row has column 1 = -1.
int CodeRank(int code)
{
    switch (code) {
    case 7: case 11: return 0;
    case 4: case 5: case 10: return 1;
    case 6: return 2;
    default: return 3;
    }
}

// Sort mode 3: texts with an order row first; among them column 1 = -1 first, those ordered by
// the code's rank and then the code, the others by column 2 (unsigned).
bool TextBefore(const S_CATEGORY12_TEXT& a, const S_CATEGORY12_TEXT& b, const CDataTable* table)
{
    // The low byte picks the order row and the second byte is the code: value 0x0703 means row 3,
    // code 7.
    const CTableRowRef rowA = FindCategory12Row(table, a.value & 0xFF);
    const CTableRowRef rowB = FindCategory12Row(table, b.value & 0xFF);
    if (!rowA.IsValid() || !rowB.IsValid())
        return rowA.IsValid() && !rowB.IsValid();
    const bool openA = rowA.GetInt(1) == -1;
    const bool openB = rowB.GetInt(1) == -1;
    if (openA != openB)
        return openA;
    if (openA) {
        const int codeA = (a.value >> 8) & 0xFF;
        const int codeB = (b.value >> 8) & 0xFF;
        if (CodeRank(codeA) != CodeRank(codeB))
            return CodeRank(codeA) < CodeRank(codeB);
        return codeA < codeB;
    }
    // Equal values give false in both directions, so such texts stay in the order received. A
    // negative column 2 sorts last because of the unsigned compare.
    return static_cast<uint32_t>(rowA.GetInt(2)) < static_cast<uint32_t>(rowB.GetInt(2));
}

} // namespace

CCategory12State::CCategory12State(CFeatureStates& owner) : CFeatureState(owner)
{
    Reset();
}

CCategory12State::~CCategory12State() = default;

void CCategory12State::Reset()
{
    m_Entries.clear();
    m_Finished.clear();
    m_Texts.clear();
    m_nNoticeValue = 0;
    m_nLastAdded = m_nLastFinished = m_nLastRemoved = m_nLastUpdated = m_nLastChanged = m_nWindowWord = 0;
    m_nFocusedEntry = m_nLastGroupKey = 0;
    std::fill(std::begin(m_anTrackedEntries), std::end(m_anTrackedEntries), 0);
    std::wmemset(m_szHeader, 0, kHeaderUnits + 1);
    std::wmemset(m_szSecond, 0, kSecondUnits + 1);
    m_nSortMode = 0;
    m_nTextCount = 0;
    m_nPairCount = 0;
    std::fill(std::begin(m_anPairFirst), std::end(m_anPairFirst), 0);
    std::fill(std::begin(m_anPairSecond), std::end(m_anPairSecond), 0);
    std::fill(std::begin(m_anPairValues), std::end(m_anPairValues), 0);
    std::fill(std::begin(m_anTableFirst), std::end(m_anTableFirst), 0);
    // -1 rather than 0, since 0 is a valid tracker slot and a search for slot 0 would otherwise
    // stop at a free pair.
    std::fill(std::begin(m_anTableSecond), std::end(m_anTableSecond), -1);
    m_nModeByte = 1;
    m_nAnswerWord = 0;
}

// Entry ids are 16-bit: an id read as a signed int16 from a record names the same entry.
S_CATEGORY12_ENTRY* CCategory12State::FindEntry(int32_t id) const
{
    // Comparing the low 16 bits lets -16379, a signed reading, match 0xC005. The entry stays owned
    // by the list: the pointer survives further additions but not RemoveEntry or Reset.
    for (const auto& entry : m_Entries)
        if (static_cast<uint16_t>(entry->entryId) == static_cast<uint16_t>(id))
            return entry.get();
    return nullptr;
}

const S_CATEGORY12_ENTRY* CCategory12State::GetEntryAt(int i) const
{
    // The index follows the order of adding and shifts down when an earlier entry is removed, so
    // don't keep it across changes.
    return i >= 0 && i < GetEntryCount() ? m_Entries[static_cast<size_t>(i)].get() : nullptr;
}

S_CATEGORY12_ENTRY* CCategory12State::AddEntry(uint16_t id, const CDataTable* table)
{
    // A known id returns null and leaves both the existing entry and m_nLastAdded unchanged.
    if (FindEntry(id))
        return nullptr;
    std::unique_ptr<S_CATEGORY12_ENTRY> entry(new (std::nothrow) S_CATEGORY12_ENTRY);
    if (!entry)
        return nullptr;
    // Must come before AddGroup, because the group key is read from the table row.
    entry->FillFromTable(id, table);
    m_nLastAdded = id;
    AddGroup(static_cast<uint32_t>(entry->groupKey));
    m_Entries.push_back(std::move(entry));
    // The local pointer is empty after the move, so the result is taken from the list.
    return m_Entries.back().get();
}

bool CCategory12State::RemoveEntry(int32_t id)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (static_cast<uint16_t>((*it)->entryId) == static_cast<uint16_t>(id)) {
            // Ids are unique in the list, so the search can stop here; erase also invalidates the
            // iterator. The entry's finished group stays, with its ids.
            m_Entries.erase(it);
            return true;
        }
    }
    return false;
}

void CCategory12State::SetEntriesFromPlayerInfo(const uint16_t* ids, int count, const CDataTable* table)
{
    if (!ids)
        return;
    for (int i = 0; i < count; ++i) {
        // Checked against the growing list, so an id repeated in the input is added once. Entries
        // missing from the input are kept, and m_nLastAdded does not change, unlike in AddEntry.
        if (FindEntry(ids[i]))
            continue;
        std::unique_ptr<S_CATEGORY12_ENTRY> entry(new (std::nothrow) S_CATEGORY12_ENTRY);
        if (!entry)
            return;
        entry->FillFromTable(ids[i], table);
        AddGroup(static_cast<uint32_t>(entry->groupKey));
        m_Entries.push_back(std::move(entry));
    }
}

void CCategory12State::AddGroup(uint32_t key)
{
    // emplace leaves an existing key alone, so a second entry with the same group key does not
    // wipe the ids already finished.
    m_Finished.emplace(key, S_CATEGORY12_FINISHED());
}

void CCategory12State::SortGroup(S_CATEGORY12_FINISHED& group, const CDataTable* table)
{
    // Stability matters for ids without a table row, which have no other order than that of
    // arrival.
    std::stable_sort(group.ids.begin(), group.ids.end(),
                     [table](uint16_t a, uint16_t b) { return FinishedBefore(a, b, table); });
}

void CCategory12State::AddFinishedId(uint32_t key, uint16_t id, const CDataTable* table)
{
    auto it = m_Finished.find(key);
    if (it == m_Finished.end())
        return;
    std::vector<uint16_t>& ids = it->second.ids;
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    // Sorts even when the id was already present, so the order follows the table passed in this
    // call.
    SortGroup(it->second, table);
}

void CCategory12State::SetFinishedIds(uint32_t key, const int16_t* ids, int count, const CDataTable* table)
{
    auto it = m_Finished.find(key);
    if (it == m_Finished.end())
        return;
    // Set before the ids are looked at, so an empty or null list still marks the group.
    // AddFinishedId leaves the flag as it is.
    it->second.flag = 1;
    std::vector<uint16_t>& list = it->second.ids;
    for (int i = 0; ids && i < count; ++i) {
        // Ids past the hundredth read as 0.
        const uint16_t id = i < kMaxFinishedIds ? static_cast<uint16_t>(ids[i]) : 0;
        // New ids are merged with those already in the group rather than replacing them. The check
        // also folds repeated zeros: a count of 102 adds at most one 0.
        if (std::find(list.begin(), list.end(), id) == list.end())
            list.push_back(id);
    }
    SortGroup(it->second, table);
}

int32_t CCategory12State::GetFinishedFlag(uint32_t key) const
{
    auto it = m_Finished.find(key);
    // 0 means either no group or a group that SetFinishedIds has not marked.
    return it == m_Finished.end() ? 0 : it->second.flag;
}

const std::vector<uint16_t>* CCategory12State::GetFinishedIds(uint32_t key) const
{
    auto it = m_Finished.find(key);
    // Points into the map, so it stays valid while other groups are added and ends with Reset; the
    // ids behind it change with later updates.
    return it == m_Finished.end() ? nullptr : &it->second.ids;
}

void CCategory12State::SetHeaderText(const char* utf8, int32_t length)
{
    CopyUtf8(m_szHeader, kHeaderUnits, utf8, length);
}

void CCategory12State::SetSecondText(const char* utf8, int32_t length)
{
    CopyUtf8(m_szSecond, kSecondUnits, utf8, length);
}

int32_t CCategory12State::TakeAnswerWord()
{
    // Read before clearing, so an answer is handed out once; a second call gives 0 until
    // SetAnswerWord runs again.
    const int32_t value = m_nAnswerWord;
    m_nAnswerWord = 0;
    return value;
}

void CCategory12State::SetTexts(const char* header, int32_t headerLength, int32_t sortMode,
                                const S_CATEGORY12_TEXT_ITEM* items, int count, const CDataTable* orderTable)
{
    SetHeaderText(header, headerLength);
    m_Texts.clear();
    m_nSortMode = sortMode;
    m_nTextCount = count;
    for (int i = 0; items && i < count; ++i) {
        S_CATEGORY12_TEXT text = {};
        // Records the received index before sorting, so a reader can map a displayed line back to
        // it: if item 4 sorts to the front, GetPosition(0) returns 4.
        text.position = i;
        text.value = items[i].value;
        CopyUtf8(text.text, S_CATEGORY12_TEXT::kUnits, items[i].text, items[i].length);
        m_Texts.push_back(text);
    }
    // Other modes keep the received order and do not use the order table.
    if (m_nSortMode == 3 && !m_Texts.empty())
        std::stable_sort(m_Texts.begin(), m_Texts.end(), [orderTable](const S_CATEGORY12_TEXT& a,
                                                                      const S_CATEGORY12_TEXT& b) {
            return TextBefore(a, b, orderTable);
        });
}

const wchar_t* CCategory12State::GetText(int i) const
{
    return i >= 0 && i < GetTextCount() ? m_Texts[static_cast<size_t>(i)].text : L"";
}

int32_t CCategory12State::GetValue(int i, int32_t kind, int32_t mask) const
{
    if (i < 0 || i >= GetTextCount())
        return 0;
    const int32_t value = m_Texts[static_cast<size_t>(i)].value;
    // The kind comes from the caller, not from the stored sort mode. For kind 3 the mask selects
    // one byte: 0x0703 gives 7 with 0xFF00, 3 with 0xFF and 0 with another mask.
    if (kind != 3)
        return value;
    if (mask == 0xFF00)
        return (value >> 8) & 0xFF;
    if (mask == 0xFF)
        return value & 0xFF;
    return 0;
}

int32_t CCategory12State::GetPosition(int i) const
{
    // 0 is also the position of the first received text, so check the index against GetTextCount
    // when the difference matters.
    return i >= 0 && i < GetTextCount() ? m_Texts[static_cast<size_t>(i)].position : 0;
}

void CCategory12State::SetPairs(const int32_t* values8, const int32_t (&fixedFirst)[3],
                                const int32_t (&fixedSecond)[3], int32_t extraFirst, int32_t extraSecond)
{
    m_nPairCount = 0;
    std::fill(std::begin(m_anPairFirst), std::end(m_anPairFirst), 0);
    std::fill(std::begin(m_anPairSecond), std::end(m_anPairSecond), 0);
    for (int i = 0; i < 8; ++i)
        m_anPairValues[i] = values8 ? values8[i] : 0;
    for (int i = 0; i < 3; ++i) {
        m_anPairFirst[i] = fixedFirst[i];
        m_anPairSecond[i] = fixedSecond[i];
        if (fixedFirst[i] != 0)
            ++m_nPairCount;
    }
    // The count doubles as the index for the extra pair: first values 5, 7, 0 give a count of 2,
    // the extra pair goes to index 2 and, if its first value is non-zero, the count becomes 3.
    if (m_nPairCount < kPairListCapacity) {
        m_anPairFirst[m_nPairCount] = extraFirst;
        m_anPairSecond[m_nPairCount] = extraSecond;
        if (extraFirst != 0)
            ++m_nPairCount;
    }
}

void CCategory12State::SetPairList(const int32_t* first, const int32_t* second, int32_t count)
{
    std::fill(std::begin(m_anPairFirst), std::end(m_anPairFirst), 0);
    std::fill(std::begin(m_anPairSecond), std::end(m_anPairSecond), 0);
    // Bounded before the copy, so 9 received pairs are cut to 6. The eight values of SetPairs are
    // not touched here.
    m_nPairCount = std::max(0, std::min(count, static_cast<int32_t>(kPairListCapacity)));
    for (int i = 0; first && second && i < m_nPairCount; ++i) {
        m_anPairFirst[i] = first[i];
        m_anPairSecond[i] = second[i];
    }
}

void CCategory12State::SetTablePair(int i, int32_t first, int32_t second)
{
    // An index outside 0 to 19 is ignored. The pair is stored without comparing it to the others;
    // if a value occurs twice, the searches below return the lowest index.
    if (i < 0 || i >= kPairTableSize)
        return;
    m_anTableFirst[i] = first;
    m_anTableSecond[i] = second;
}

int32_t CCategory12State::FindFirstBySecond(int32_t key) const
{
    const int i = FindIndexBySecond(key);
    // 0 stands for no match, the same value a free pair has as its first.
    return i < 0 ? 0 : m_anTableFirst[i];
}

int32_t CCategory12State::FindIndexBySecond(int32_t key) const
{
    for (int i = 0; i < kPairTableSize; ++i)
        if (m_anTableSecond[i] == key)
            return i;
    return -1;
}

int32_t CCategory12State::FindIndexByFirst(int32_t key) const
{
    // Key 0 matches a free pair, so this search can also find the first unused place.
    for (int i = 0; i < kPairTableSize; ++i)
        if (m_anTableFirst[i] == key)
            return i;
    return -1;
}

int32_t CCategory12State::FindSecondByFirst(int32_t key) const
{
    const int i = FindIndexByFirst(key);
    // -1 covers both a missing first value and a pair whose second value is unset.
    return i < 0 ? -1 : m_anTableSecond[i];
}

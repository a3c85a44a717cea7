#pragma once
// The category-12 state of the game state: the entries the server adds, details, finishes and
// removes (each with its row of the entry table), the finished ids grouped by the entries' group
// keys, the prompt texts of server dialogs (a header text and a second text), the notice value
// and the answer word of notice 139/17, a sorted list of texts, a pair list and twenty pairs.
// The handlers of categories 12 and 139 fill it; the info popup and the windows read it.
#include "Client/GameState/Dialogs/Category12Entry.h"
#include "Client/GameState/FeatureState.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The table whose rows order the texts of sort mode 3, keyed by a text value's low byte.
constexpr uint32_t kCategory12TextOrderTableId = 0xC36D023Fu;

struct S_CATEGORY12_TEXT
{
    static constexpr int kUnits = 128;
    int32_t position;   // its place in the received list
    int32_t value;      // low byte: a row key of the order table; second byte: a code
    wchar_t text[kUnits + 1];
};

// One item of a received text list: UTF-8 text with its byte length, and a value.
struct S_CATEGORY12_TEXT_ITEM
{
    const char* text;
    int32_t length;
    int32_t value;
};

struct S_CATEGORY12_FINISHED
{
    int32_t flag = 0;
    std::vector<uint16_t> ids;
};

class CCategory12State : public CFeatureState {
public:
    static constexpr int kHeaderUnits = 1024;
    static constexpr int kSecondUnits = 128;
    static constexpr int kPairListCapacity = 6;
    static constexpr int kPairTableSize = 20;

    explicit CCategory12State(CFeatureStates& owner);
    ~CCategory12State();

    void Clear() override { Reset(); }
    // Texts, values, entries and groups cleared, the twenty pairs {0, -1}, the mode byte 1.
    void Reset();

    // ---- Entries ----
    S_CATEGORY12_ENTRY* FindEntry(int32_t id) const;
    // A new entry for an id none has, filled from the entry table and appended; it becomes the
    // last added entry. Null when the id has an entry (or no memory is left).
    S_CATEGORY12_ENTRY* AddEntry(uint16_t id, const CDataTable* table);
    // Deletes the entry of the id; false when none had it.
    bool RemoveEntry(int32_t id);
    // The own player's list: an entry for every listed id without one.
    void SetEntriesFromPlayerInfo(const uint16_t* ids, int count, const CDataTable* table);
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    const S_CATEGORY12_ENTRY* GetEntryAt(int i) const;

    // ---- Finished ids by group key ----
    // A group for the key, made once (an entry's group exists from when the entry is added).
    void AddGroup(uint32_t key);
    // Adds the id to the key's group unless present, then sorts the group; nothing without one.
    void AddFinishedId(uint32_t key, uint16_t id, const CDataTable* table);
    // Marks the key's group and adds the ids (at most 100), then sorts; nothing without a group.
    void SetFinishedIds(uint32_t key, const int16_t* ids, int count, const CDataTable* table);
    int32_t GetFinishedFlag(uint32_t key) const;
    const std::vector<uint16_t>* GetFinishedIds(uint32_t key) const;

    // ---- Prompt texts and values ----
    void SetHeaderText(const char* utf8, int32_t length);
    void SetSecondText(const char* utf8, int32_t length);
    const wchar_t* GetHeaderText() const { return m_szHeader; }
    const wchar_t* GetSecondText() const { return m_szSecond; }
    void SetNoticeValue(int32_t value) { m_nNoticeValue = value; }
    int32_t GetNoticeValue() const { return m_nNoticeValue; }

    // The mode byte and the answer word of notice 139/17.
    uint8_t GetModeByte() const { return m_nModeByte; }
    void SetModeByte(uint8_t value) { m_nModeByte = value; }
    void SetAnswerWord(int32_t value) { m_nAnswerWord = value; }
    int32_t GetAnswerWord() const { return m_nAnswerWord; }
    // The answer word, cleared as it is taken.
    int32_t TakeAnswerWord();

    // ---- Received text list (notice 139/40) ----
    void SetTexts(const char* header, int32_t headerLength, int32_t sortMode, const S_CATEGORY12_TEXT_ITEM* items,
                  int count, const CDataTable* orderTable);
    int32_t GetSortMode() const { return m_nSortMode; }
    int GetTextCount() const { return static_cast<int>(m_Texts.size()); }
    const wchar_t* GetText(int i) const;
    int32_t GetValue(int i, int32_t kind, int32_t mask) const;
    int32_t GetPosition(int i) const;

    // ---- Pair list (notices 139/43 and 139/44) ----
    // The eight values, three fixed pairs counted by their non-zero first values, then one more
    // pair at the count (counted when its first value is not 0).
    void SetPairs(const int32_t* values8, const int32_t (&fixedFirst)[3], const int32_t (&fixedSecond)[3],
                  int32_t extraFirst, int32_t extraSecond);
    // At most six pairs of the list.
    void SetPairList(const int32_t* first, const int32_t* second, int32_t count);
    int32_t GetPairCount() const { return m_nPairCount; }
    int32_t GetPairFirst(int i) const { return i >= 0 && i < kPairListCapacity ? m_anPairFirst[i] : 0; }
    int32_t GetPairSecond(int i) const { return i >= 0 && i < kPairListCapacity ? m_anPairSecond[i] : 0; }
    int32_t GetPairValue(int i) const { return i >= 0 && i < 8 ? m_anPairValues[i] : 0; }

    // ---- The twenty pairs ----
    void SetTablePair(int i, int32_t first, int32_t second);
    int32_t FindFirstBySecond(int32_t key) const;
    int32_t FindIndexBySecond(int32_t key) const;
    int32_t FindIndexByFirst(int32_t key) const;
    int32_t FindSecondByFirst(int32_t key) const;

    // ---- The twenty pairs as tracker pairs {entry id (0 = free), tracker slot 0-4 or -1} ----
    static constexpr int kTrackerSlots = 5;
    // Slot 0-4 of the id's pair; -1 without a pair or a slot.
    int32_t GetTrackerSlot(int32_t entryId) const;
    // Index of the pair holding the slot, or -1.
    int32_t FindPairBySlot(int32_t slot) const;
    // Index of the id's pair, or -1 (also for id 0, which marks a free pair).
    int32_t FindPairIndex(int32_t entryId) const;
    // Entry id of the pair holding the slot, or 0.
    int32_t GetEntryBySlot(int32_t slot) const;
    // The id's pair index, giving it the first free pair when it has none; -1 when all twenty
    // are used (or for id 0).
    int32_t AddPair(int32_t entryId);
    // The lowest slot no pair holds for the id's pair when it has none; the slot, or -1.
    int32_t AssignTrackerSlot(int32_t entryId);
    void ReleaseTrackerSlot(int32_t entryId);
    void DropPair(int32_t entryId);

    // ---- The last ids the notices touched ----
    int32_t m_nLastAdded = 0;
    int32_t m_nLastFinished = 0;
    int32_t m_nLastRemoved = 0;
    int32_t m_nLastUpdated = 0;
    int32_t m_nLastChanged = 0;
    int32_t m_nWindowWord = 0;
    // The entry whose targets the map boards mark (the entry tracker's focus), the entry shown
    // by each tracker slot and the group key last chosen in the tracker's group list.
    int32_t m_nFocusedEntry = 0;
    int32_t m_anTrackedEntries[kTrackerSlots] = {};
    int32_t m_nLastGroupKey = 0;

private:
    void SortGroup(S_CATEGORY12_FINISHED& group, const CDataTable* table);

    std::vector<std::unique_ptr<S_CATEGORY12_ENTRY>> m_Entries;
    int32_t m_nNoticeValue = 0;
    wchar_t m_szHeader[kHeaderUnits + 1] = {};
    wchar_t m_szSecond[kSecondUnits + 1] = {};
    int32_t m_nSortMode = 0;
    int32_t m_nTextCount = 0;
    std::vector<S_CATEGORY12_TEXT> m_Texts;
    int32_t m_nPairCount = 0;
    int32_t m_anPairFirst[kPairListCapacity] = {};
    int32_t m_anPairSecond[kPairListCapacity] = {};
    int32_t m_anPairValues[8] = {};
    int32_t m_anTableFirst[kPairTableSize] = {};
    int32_t m_anTableSecond[kPairTableSize] = {};
    std::map<uint32_t, S_CATEGORY12_FINISHED> m_Finished;
    uint8_t m_nModeByte = 1;
    int32_t m_nAnswerWord = 0;
};

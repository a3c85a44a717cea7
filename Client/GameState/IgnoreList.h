#pragma once
// The characters the own player ignores: at most fifty entries (name, character id, flag byte)
// in the order they were added, and a copy of the entry added, removed or changed last, which
// the ignore window names in its messages. The replies of category 14 fill and change it; the
// chat and social code look characters up with Find.
#include "Client/GameState/FeatureState.h"
#include "Client/GameState/ListName.h"

#include <cstdint>

struct S_IGNORE_ENTRY {
    wchar_t szName[kListNameUnits];
    int16_t nFirstLength;
    int32_t nId;     // character id; 0 = none
    uint8_t nFlag;   // as the server sent it (the window shows kinds 0 and 1)

    S_IGNORE_ENTRY() { Clear(); }
    void Clear();
    // Copies id and flag, and the name by the list name rule (its length word at most 21).
    void CopyFrom(const S_IGNORE_ENTRY& from);
    void SetNameFromUtf8(const char* text, int length);
};

class CIgnoreList : public CFeatureState {
public:
    static constexpr int kCapacity = 50;

    // Result codes (message ids).
    static constexpr int kRefused = 1400;
    static constexpr int kNotAdded = 1800;
    static constexpr int kNotListed = 1804;

    explicit CIgnoreList(CFeatureStates& owner);

    // Run by the game state's clear: the count goes to 0.
    void Clear() override;

    // Null for id 0; else the first listed entry with the id, or null.
    S_IGNORE_ENTRY* Find(int32_t id);
    const S_IGNORE_ENTRY* Find(int32_t id) const;
    // 0 when the list holds 50; else the entry is copied behind the others and 1 comes back.
    int Append(const S_IGNORE_ENTRY& entry);
    // Removes the entry at the position and moves the later ones down; other positions do nothing.
    void RemoveAt(int position);
    // 1800 when the list is full, the id is listed or appending fails; else 1.
    int Add(const S_IGNORE_ENTRY& entry);
    // 1804 for id 0, an empty list or an id not listed; else the entry is removed and 1.
    int Remove(int32_t id);

    // ---- replies of category 14 with status 1 (the handler completes with the result)
    // 14/1: the list becomes the listed characters in order (the first 50 of a longer list).
    void BeginList();
    int AppendListed(int32_t id, const char* name, int nameLength, uint8_t flag);
    // 14/2: 1400 without a pending request for the reply's serial; else as 14/3.
    int ApplyAddReply(bool requestPending, int32_t id, const char* name, int nameLength, uint8_t flag);
    // 14/3: Add; the entry becomes the last entry whatever the result.
    int ApplyAddNotice(int32_t id, const char* name, int nameLength, uint8_t flag);
    // 14/4: a listed entry becomes the last entry; then Remove.
    int ApplyRemove(int32_t id);
    // 14/5: 1804 when not listed; else the flag changes and the entry becomes the last entry.
    int ApplyFlag(int32_t id, uint8_t flag);

    int GetCount() const { return m_nCount; }
    const S_IGNORE_ENTRY& GetEntry(int position) const { return m_aEntries[position]; }
    const S_IGNORE_ENTRY& GetLastEntry() const { return m_LastEntry; }

private:
    S_IGNORE_ENTRY m_aEntries[kCapacity];
    int32_t m_nCount = 0;
    S_IGNORE_ENTRY m_LastEntry;
};

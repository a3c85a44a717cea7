#pragma once
// The match record (categories 30 and 152): two sides of values, countdowns, the phase, the kind,
// the names, the event block, the table of up to 20 entries with their detail blocks, and the list
// of category-30 object ids the actor map fills as they appear (20 at most).
//
// The match is a side battle while its phase is 2 or more; its battle mode is its kind. The world
// overlay shows the side marks over the characters' names while the battle mode is 2.
#include "Client/GameState/FeatureState.h"
#include "Client/Base/VectorMath.h"

#include <cstdint>

struct S_VECTOR4;

// One side of the match.
struct S_MATCH_SIDE {
    int32_t nValue;    // m: the side value its actors take
    int32_t nK1;
    int32_t nK2;
    int16_t nS1;       // the score
    int16_t nS2;       // the second count
};

// An entry's 72-byte detail block.
struct S_MATCH_ENTRY_DETAIL {
    uint16_t nEntryState;        // +0
    int16_t anD1to4[4];          // +2
    uint16_t anT[6];             // +10 the six detail bytes
    int16_t anD5to8[4];          // +22
    wchar_t szName[15];          // +30
    uint16_t nSpare;             // +60
    uint16_t nE1;                // +62
    int32_t nMark;               // +64
    uint16_t nE2;                // +68
    uint16_t nE3;                // +70
};

struct S_MATCH_ENTRY {
    int32_t nEntryId;
    uint16_t nB1, nB2, nB3;
    S_MATCH_ENTRY_DETAIL Detail;
};

// The event block of notice 152/21's event kinds.
struct S_MATCH_EVENT {
    uint8_t nKind;
    int32_t nE1, nE2, nE3, nE4;
};

class CCategory30Manager : public CFeatureState {
public:
    static constexpr int32_t kMaxIds = 20;
    static constexpr int32_t kMaxEntries = 20;
    // Additions stop at 19 entries.
    static constexpr int32_t kMostAdded = 19;
    static constexpr int kSideNameUnits = 17;
    static constexpr int kNameUnits = 16;

    explicit CCategory30Manager(CFeatureStates& owner);

    // The game state's clear: Reset and an emptied entry table.
    void Clear() override;
    // Everything but values 3 and 4, the entry table, the last changed entry and the event block.
    void Reset();
    // Reset plus an empty entry table and last changed entry 0 (the state at construction).
    void ResetAll();
    void ClearEntries();

    // Appends an id while the list holds fewer than 20; false when it is full.
    bool AppendId(uint32_t id);
    int32_t GetIdCount() const { return m_nIdCount; }
    uint32_t GetId(int32_t i) const { return i >= 0 && i < m_nIdCount ? m_anIds[i] : 0; }
    // Of the listed ids whose actor the actor world knows (the replayed player's id names the
    // own player), the one whose actor stands nearest to the point in 3D; the first listed wins
    // a tie; 0 when none is found.
    uint32_t FindNearestListedActor(const S_VECTOR4& point) const;

    // A side battle runs from phase 2 on; its battle mode is the kind.
    bool IsBattle() const { return m_nPhase >= 2; }
    int32_t GetBattleMode() const { return m_nKind; }

    // The countdown runs down by the frame time to 0.
    void TickCountdown(float seconds);

    // The entry table.
    int32_t GetEntryCount() const { return m_nEntryCount; }
    const S_MATCH_ENTRY* GetEntry(int32_t i) const { return i >= 0 && i < m_nEntryCount ? &m_aEntries[i] : nullptr; }
    S_MATCH_ENTRY* FindEntry(int32_t id);
    S_MATCH_ENTRY_DETAIL* GetEntryData(int32_t id);
    // Empties the table and appends {id, b1, b2, b3} while fewer than 19 are held.
    void BeginEntries();
    bool AddEntry(int32_t id, uint16_t b1, uint16_t b2, uint16_t b3);
    // Each non-zero value replaces its field; false when no entry has the id.
    bool UpdateEntry(int32_t id, uint16_t b1, uint16_t b2, uint16_t b3);
    // The last entry takes the removed one's place; its slot is zeroed.
    bool RemoveEntry(int32_t id);
    // Writes the state when it is 1, 2, 4, 5 or 6.
    void SetEntryState(int32_t id, int32_t state);
    void SetEntryMark(int32_t id, int32_t mark);
    void ClearEntryData(int32_t id);
    void StoreEntryData(int32_t id, const S_MATCH_ENTRY_DETAIL& block);

    // The names: converted from UTF-8 into 17 (sides) and 16 units, always terminated.
    void SetSideNames(const char* name1, int32_t length1, const char* name2, int32_t length2);
    void SetName(const char* name, int32_t length);
    const wchar_t* GetSideName(int side) const { return side == 0 ? m_szName1 : m_szName2; }
    const wchar_t* GetName() const { return m_szName; }

    float m_afPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_nSubjectId = 0;
    int32_t m_nExtra = 0;
    float m_fCountdown = 0.0f;   // seconds
    float m_fTime2 = 0.0f;       // seconds
    int32_t m_nPair1 = 0;
    int32_t m_nPair2 = 0;
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
    int32_t m_nPreviousPhase = 0;
    int32_t m_nPhase = 0;      // object actors compare it with 4
    int32_t m_nKind = 0;       // the display value compares it with 2
    int16_t m_nValue3 = 0;
    int16_t m_nValue4 = 0;
    uint8_t m_nFlag1 = 0;
    uint8_t m_nFlag2 = 0;
    S_MATCH_SIDE m_aSides[2] = {};
    int32_t m_nLastChangedEntry = 0;
    S_MATCH_EVENT m_Event = {};
    int16_t m_nTail = 0;
    int32_t m_nObjectId = 0;   // set by kind-4 objects when they first have a model
    int32_t m_nFlagWord = 0;   // while set, hostile characters show the attack cursor

private:
    uint32_t m_anIds[kMaxIds] = {};
    int32_t m_nIdCount = 0;
    wchar_t m_szName1[kSideNameUnits + 1] = {};
    wchar_t m_szName2[kSideNameUnits + 1] = {};
    wchar_t m_szName[kNameUnits + 1] = {};
    S_MATCH_ENTRY m_aEntries[kMaxEntries] = {};
    int32_t m_nEntryCount = 0;
};

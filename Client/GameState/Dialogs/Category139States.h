#pragma once
// Two small states that notices of category 139 and the own-player information fill for the HUD
// windows: a current id with a flag for each id 1 to 50, and four words shared with a HUD window.
#include "Client/GameState/FeatureState.h"

#include <cstdint>
#include <string>

class CDataTable;

// The table that names the ids, and the table of values by (current id, value).
constexpr uint32_t kCategory139NameTableId = 0x0D0E1B1Cu;
constexpr uint32_t kCategory139ValueTableId = 0xDF57A343u;

class CCategory139Flags : public CFeatureState {
public:
    static constexpr int kFlagCount = 50;

    explicit CCategory139Flags(CFeatureStates& owner) : CFeatureState(owner) { Clear(); }

    void Clear() override;
    // Every flag 0, then the flags of the ids among the first 50 of the list.
    void SetFromPlayerInfo(const int32_t* ids, int count);
    // Notice 139/53: the flag of an id 1 to 50.
    void SetFlag(int32_t id);
    void SetCurrent(int32_t id) { m_nCurrent = id; }
    int32_t GetCurrent() const { return m_nCurrent; }
    bool IsSet(int32_t id) const;
    // Column 0 of the id's row of the name table; empty without table or row.
    std::wstring GetName(int32_t id, const CDataTable* table) const;
    // Column 4 of the first row with column 0 = the current id and column 2 = the value; -1 for none.
    int32_t GetTableValue(int32_t value, const CDataTable* table) const;

private:
    int32_t m_nCurrent = 0;
    uint8_t m_anFlags[kFlagCount + 1] = {};
};

class CCategory139Values : public CFeatureState {
public:
    explicit CCategory139Values(CFeatureStates& owner) : CFeatureState(owner) { Clear(); }

    void Clear() override;
    // The first value takes the value only while it is 0.
    void SetFirstOnce(int32_t value);
    // Notice 139/51: index = the byte, counter 0.
    void ApplyNotice51(uint8_t value);

    int32_t m_nFirst = 0;
    int32_t m_nIndex = 0;
    int32_t m_nCounter = 0;
    int32_t m_nValue = 0;
};

#pragma once
// What the category-30 map controller (0x5001C) reads and writes of the game state: the entries
// of the category-30 state with the fields of their detail blocks it shows, the last changed
// entry, the own character's side, the mission values some opener panels take, and whether the
// HUD window that lists the entries is hidden. The application implements it over the game state
// and installs it at game set-up; without one there is no entry.
#include <cstdint>

struct S_MATCH_MAP_ENTRY {
    static constexpr int kNameUnits = 16;
    int32_t nId = 0;
    uint16_t nKind = 0;
    uint16_t nSideA = 0;
    uint16_t nSideB = 0;
    // The detail block's fields.
    uint16_t nDetailKind = 0;
    uint16_t nMissionId = 0;
    uint16_t nTimeA = 0;          // seconds
    uint16_t nTimeB = 0;
    uint16_t anValues[4] = {};
    uint16_t nCount1 = 0;
    uint16_t nCount2 = 0;
    wchar_t szName[kNameUnits + 1] = {};
    uint16_t nState = 0;
    int32_t nSideSelector = 0;
    uint16_t nNumber1 = 0;
    uint16_t nNumber2 = 0;
};

class IMatchMapSource {
public:
    virtual ~IMatchMapSource() = default;

    virtual int32_t GetEntryCount() const { return 0; }
    // Entry `index` in table order; false outside the table.
    virtual bool GetEntry(int32_t /*index*/, S_MATCH_MAP_ENTRY& /*entry*/) const { return false; }
    // The id of the last changed entry (-1 for all).
    virtual int32_t GetLastChangedEntry() const { return 0; }
    // The entry's list kind.
    virtual void SetEntryKind(int32_t /*entryId*/, uint16_t /*kind*/) {}
    // The detail block's kind.
    virtual void SetEntryDetailKind(int32_t /*entryId*/, uint16_t /*kind*/) {}
    virtual void SetEntrySideSelector(int32_t /*entryId*/, int32_t /*selector*/) {}
    // The own character's side (2-4); 0 without an own character.
    virtual int32_t GetOwnSide() const { return 0; }
    // The mission and side the game state gives an opener panel (0x30072, 0x300BE); false when
    // it keeps none for that panel.
    virtual bool GetOpenerMission(int32_t /*panelId*/, uint16_t& /*mission*/, int32_t& /*side*/) const { return false; }
    // True when the HUD window of the entry list exists and is hidden.
    virtual bool IsEntryWindowHidden() const { return false; }
};

IMatchMapSource& GetMatchMapSource();
// Installs the source (null puts the default back); returns what was installed before.
IMatchMapSource* SetMatchMapSource(IMatchMapSource* source);

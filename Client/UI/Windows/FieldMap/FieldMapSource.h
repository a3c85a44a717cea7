#pragma once
// What the field map controller (0x5000C) reads of the game: the own character, the current map
// and target, the actors, the category-30 state's object notice, the field-map notice record, the
// own group, the clock, and the UI sound of a ping. The application implements it over the game
// state and installs it at game set-up; without one there is no own character and no actor.
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"

#include <cstdint>
#include <string>
#include <vector>

struct S_FIELD_MAP_ACTOR {
    int32_t nId = 0;
    int32_t nKind = 0;          // actor kind (3: an NPC)
    int32_t nTypeWord = 0;      // the NPC's type word (4: shown on the map) or an object's kind word
    bool bPlayer = false;       // a player character
    int32_t nGroupMode = 0;     // 1 raid, 2 party
    int32_t nSubArea = 0;
    uint32_t nLocation = 0;
    int32_t nSide = 0;
    int32_t nAllegiance = 0;
    float x = 0.0f;             // world
    float z = 0.0f;
};

struct S_FIELD_MAP_OWN {
    int32_t nId = 0;
    int8_t nFacing = 0;         // signed, units of 2 degrees
    float x = 0.0f;
    float z = 0.0f;
    uint32_t nStateBits = 0;
    int32_t nMap = 0;
    int32_t nSubArea = 0;
    uint32_t nLocation = 0;
    int32_t nSide = 0;
    int32_t nAllegiance = 0;
    int32_t nGroupMode = 0;     // 1 raid, 2 party
    std::wstring name;
};

// The object notice of the category-30 state.
struct S_FIELD_MAP_OBJECT {
    int32_t nId = 0;
    float x = 0.0f;             // world
    float z = 0.0f;
    int32_t nKindWord = 0;      // 2, 3 or 4
    int32_t nCellRow = 0;
    int32_t nCellColumn = 0;
};

// The ping, area and position fields of the field-map notice record.
struct S_FIELD_MAP_NOTICE {
    float afPoint[2] = {};      // map pixels
    float afArea[4] = {};
    int32_t nPointId = 0;
    int32_t nAreaId = 0;
    int32_t nPositionId = 0;
    int32_t nPositionX = 0;     // world, thousandths
    int32_t nPositionZ = 0;
};

class IFieldMapSource {
public:
    virtual ~IFieldMapSource() = default;

    // False without an own character.
    virtual bool GetOwn(S_FIELD_MAP_OWN& /*own*/) const { return false; }
    // The current map number; false without one.
    virtual bool GetCurrentMap(int32_t& /*map*/) const { return false; }
    // The current target: its id and type (type 1 is matched during the actor scan); false
    // without one.
    virtual bool GetTarget(int32_t& /*id*/, int32_t& /*type*/) const { return false; }
    virtual void GetActors(std::vector<S_FIELD_MAP_ACTOR>& actors) const { actors.clear(); }
    virtual bool FindActor(int32_t /*id*/, S_FIELD_MAP_ACTOR& /*actor*/) const { return false; }
    // The category-30 state runs a match.
    virtual bool IsCategory30Active() const { return false; }
    virtual S_FIELD_MAP_OBJECT GetCategory30Object() const { return S_FIELD_MAP_OBJECT(); }
    virtual S_FIELD_MAP_NOTICE GetNotice() const { return S_FIELD_MAP_NOTICE(); }
    // The board fields of the notice record.
    virtual void GetBoardNotice(S_MARKER_NOTICE& notice) const { notice = S_MARKER_NOTICE(); }
    // The name of a member of the own party (group mode 2) or raid (1); false when not found.
    virtual bool FindGroupMemberName(int32_t /*groupMode*/, int32_t /*id*/, std::wstring& /*name*/) const { return false; }
    // The own character leads its party / stands in column 0 of its raid party / leads a raid party.
    virtual bool IsPartyLeader() const { return false; }
    virtual bool IsRaidColumn0() const { return false; }
    virtual bool LeadsRaidParty() const { return false; }
    // Milliseconds of the game clock.
    virtual uint32_t GetTimeMs() const { return 0; }
    virtual void PlayUISound(int32_t /*soundId*/) {}
};

IFieldMapSource& GetFieldMapSource();
// Installs the source (null puts the default back); returns what was installed before.
IFieldMapSource* SetFieldMapSource(IFieldMapSource* source);

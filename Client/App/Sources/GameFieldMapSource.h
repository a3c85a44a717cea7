#pragma once
// What the field map controller reads of the game state: the own character and its location, the
// current target, the actors of the actor map (with their sides, sub-areas and NPC type bytes),
// the category-30 state and the field-map notice record, the party, the game clock and the UI
// sounds.
#include "Client/UI/Windows/FieldMap/FieldMapSource.h"

class CGameFieldMapSource : public IFieldMapSource {
public:
    bool GetOwn(S_FIELD_MAP_OWN& own) const override;
    bool GetCurrentMap(int32_t& map) const override;
    bool GetTarget(int32_t& id, int32_t& type) const override;
    void GetActors(std::vector<S_FIELD_MAP_ACTOR>& actors) const override;
    bool FindActor(int32_t id, S_FIELD_MAP_ACTOR& actor) const override;
    bool IsCategory30Active() const override;
    S_FIELD_MAP_OBJECT GetCategory30Object() const override;
    S_FIELD_MAP_NOTICE GetNotice() const override;
    void GetBoardNotice(S_MARKER_NOTICE& notice) const override;
    bool FindGroupMemberName(int32_t groupMode, int32_t id, std::wstring& name) const override;
    bool IsPartyLeader() const override;
    bool IsRaidColumn0() const override;
    bool LeadsRaidParty() const override;
    uint32_t GetTimeMs() const override;
    void PlayUISound(int32_t soundId) override;
};

// Installs the source for the field map controller (and removes it again).
void InstallGameFieldMapSource();
void RemoveGameFieldMapSource();

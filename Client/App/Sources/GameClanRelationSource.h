#pragma once
// What the clan relation controller and its windows read of the game state: the relation state's
// fields and checks, the own clan and the own character's name.
#include "Client/UI/Windows/ClanRelation/ClanRelationControllerSource.h"

class CGameClanRelationSource : public IClanRelationControllerSource {
public:
    bool HasClan() const override;
    const wchar_t* GetOwnName() const override;
    int32_t GetState() const override;
    int32_t GetPreviousState() const override;
    const wchar_t* GetPreviousClanName() const override;
    const wchar_t* GetPlayerName() const override;
    const wchar_t* GetTargetClanName() const override;
    const wchar_t* GetMemberName() const override;
    const wchar_t* GetText() const override;
    int32_t GetTextFlag() const override;
    int32_t GetTextChanged() const override;
    int32_t GetStateFlag() const override;
    void ClearStateFlag() override;
    int32_t GetRelationValue() const override;
    int32_t IsListRequestPending() const override;
    int32_t GetEndCode() const override;
    int32_t GetCount(int n) const override;
    int32_t GetEmblemKey() const override;
    int32_t GetNumber() const override;
    uint32_t GetUnsignedNumber() const override;
    int32_t GetStateKey() const override;
    int32_t FindClanIdByName(const wchar_t* name) const override;
    int32_t CheckTarget(int32_t clanId) const override;
    int32_t CheckKind1A() const override;
    int32_t CheckKind1B() const override;
    int32_t CheckKind2() const override;
    int32_t CheckAny() const override;
};

// Installs the source for the relation controller and windows (and removes it again).
void InstallGameClanRelationSource();
void RemoveGameClanRelationSource();

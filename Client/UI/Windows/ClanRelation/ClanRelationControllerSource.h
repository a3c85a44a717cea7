#pragma once
// What the clan relation controller and its windows read of the game state: whether the player
// has a clan, the own name, the relation state's fields (the relation state, the names a
// relation step brings, the text and its flags, the counts and the other clan's values) and its
// checks. The application implements it over the game state and installs it at game set-up;
// without one the answers are "nothing there" (no clan, empty names, every check refused with
// the no-clan text).
#include <cstdint>

class IClanRelationControllerSource
{
public:
    // The text id every check answers while no clan is there.
    static constexpr int32_t kNoClan = 1020;

    virtual ~IClanRelationControllerSource() = default;

    virtual bool HasClan() const { return false; }
    // The own player's character name (empty without a player).
    virtual const wchar_t* GetOwnName() const { return L""; }

    // The relation state 0 to 3 (the controller's step), and the state before the last ending.
    virtual int32_t GetState() const { return 0; }
    virtual int32_t GetPreviousState() const { return 0; }
    // The other clan's name kept when a relation ended.
    virtual const wchar_t* GetPreviousClanName() const { return L""; }
    // The character a relation step names, the other clan, the own member a notice names.
    virtual const wchar_t* GetPlayerName() const { return L""; }
    virtual const wchar_t* GetTargetClanName() const { return L""; }
    virtual const wchar_t* GetMemberName() const { return L""; }
    // The relation text and its flags.
    virtual const wchar_t* GetText() const { return L""; }
    virtual int32_t GetTextFlag() const { return 0; }
    virtual int32_t GetTextChanged() const { return 0; }
    // 1 while a relation step of state 1 or 2 waits for the relation.
    virtual int32_t GetStateFlag() const { return 0; }
    // Forgets that a relation step waits.
    virtual void ClearStateFlag() {}
    virtual int32_t GetRelationValue() const { return 0; }
    virtual int32_t IsListRequestPending() const { return 0; }
    // The end code of the last ending notice.
    virtual int32_t GetEndCode() const { return 0; }

    // The four counts in the order the windows show them, the other clan's emblem key, its two
    // numbers and its state key.
    virtual int32_t GetCount(int /*n*/) const { return 0; }
    virtual int32_t GetEmblemKey() const { return 0; }
    virtual int32_t GetNumber() const { return 0; }
    virtual uint32_t GetUnsignedNumber() const { return 0; }
    virtual int32_t GetStateKey() const { return 0; }

    // The clan id of a name: from the relation list, else from the clan-name cache; 0 when none.
    virtual int32_t FindClanIdByName(const wchar_t* /*name*/) const { return 0; }

    // The relation state's checks: 1 when allowed, else the id of the refusal text.
    virtual int32_t CheckTarget(int32_t /*clanId*/) const { return kNoClan; }
    virtual int32_t CheckKind1A() const { return kNoClan; }
    virtual int32_t CheckKind1B() const { return kNoClan; }
    virtual int32_t CheckKind2() const { return kNoClan; }
    virtual int32_t CheckAny() const { return kNoClan; }
};

IClanRelationControllerSource& GetClanRelationControllerSource();
// Installs the source (null puts the default back); returns what was installed before.
IClanRelationControllerSource* SetClanRelationControllerSource(IClanRelationControllerSource* source);

#pragma once
// What the ignore controller and the ignore window read of the game: the own player's ignore
// list (at most 50 entries in their order, and the entry the latest reply concerned), the own
// player's name and the first selected target. The program installs its source at game set-up;
// the default knows no entry, no player and no target.
#include <cstdint>

// An ignore list entry as the controller and the window show it.
struct S_IGNORE_VIEW {
    static constexpr int kNameUnits = 25;
    wchar_t szName[kNameUnits] = {};
    int32_t nId = 0;
    int32_t nKind = 0;   // 0 or 1
};

// The first selected target's character: its name, id and actor kind (1 the own player's
// character, 2 another player's).
struct S_IGNORE_TARGET {
    static constexpr int kNameUnits = 25;
    wchar_t szName[kNameUnits] = {};
    int32_t nId = 0;
    int32_t nActorKind = 0;
};

class IIgnoreControllerSource {
public:
    static constexpr int kCapacity = 50;

    virtual ~IIgnoreControllerSource() = default;

    virtual int GetCount() { return 0; }
    // False for a position outside the list.
    virtual bool GetEntry(int /*position*/, S_IGNORE_VIEW& /*out*/) { return false; }
    // False for id 0 or an id not listed.
    virtual bool FindEntry(int32_t /*id*/, S_IGNORE_VIEW& /*out*/) { return false; }
    // The entry the latest ignore reply concerned.
    virtual S_IGNORE_VIEW GetNoticeEntry() { return S_IGNORE_VIEW(); }
    // False without an own player.
    virtual bool GetOwnName(wchar_t* /*out*/, int /*capacity*/) { return false; }
    // False without a selected target character.
    virtual bool GetSelectedTarget(S_IGNORE_TARGET& /*out*/) { return false; }
};

// The source in force; never null.
IIgnoreControllerSource& GetIgnoreControllerSource();
// Installs the source (null restores the default); returns the previous one.
IIgnoreControllerSource* SetIgnoreControllerSource(IIgnoreControllerSource* pSource);

#pragma once
// What the match controller (0x50017) reads of the game state and asks of the neighbours it may
// not include: the running match (the category-30 record), the own player, the entry record's
// state word, the group (the category-33 state), the full-screen image and the music. The
// application implements it over the game state and installs it at game set-up; without one
// there is no match, no player and no group, and nothing is shown or played.
#include <cstdint>

struct S_MATCH_SIDE_VIEW
{
    int32_t nId = 0;       // 1..4 names a side
    int32_t nScore = 0;
    int32_t nSecond = 0;   // the second count
};

struct S_MATCH_EVENT_VIEW
{
    int32_t nCode = 0;
    int32_t anValues[4] = {};
};

class IMatchControllerSource
{
public:
    virtual ~IMatchControllerSource() = default;

    // The match: state (0 none, 2 and above running), mode (0..3), times in seconds.
    virtual int32_t GetMatchState() const { return 0; }
    virtual int32_t GetMode() const { return 0; }
    virtual float GetRemainingTime() const { return 0.0f; }
    virtual float GetTotalTime() const { return 0.0f; }
    // The match's first and second count (index 0, 1).
    virtual int32_t GetCount(int /*index*/) const { return 0; }
    virtual int32_t GetResultKey() const { return 0; }
    virtual int32_t GetResultKind() const { return 0; }
    virtual int32_t GetStartValue() const { return 0; }
    // The two bytes and the name shown in one line.
    virtual int32_t GetMatchByte(int /*index*/) const { return 0; }
    virtual const wchar_t* GetMatchName() const { return L""; }
    virtual const wchar_t* GetSecondName() const { return L""; }
    // Side 1 (index 0) and side 2 (index 1).
    virtual S_MATCH_SIDE_VIEW GetSide(int /*index*/) const { return S_MATCH_SIDE_VIEW(); }
    // In mode 3 side 1's second count comes from the category-38 state.
    virtual int32_t GetMode3Count() const { return 0; }
    virtual S_MATCH_EVENT_VIEW GetEvent() const { return S_MATCH_EVENT_VIEW(); }
    // The named actor (a replayed id maps to the own one): its name (null when it is absent),
    // whether it is an actor of kind 4 and its side.
    virtual const wchar_t* GetNamedActorName() const { return nullptr; }
    virtual bool IsNamedActorKind4() const { return false; }
    virtual int32_t GetNamedActorSide() const { return 0; }

    // The own player: present, id, side word and status word.
    virtual bool HasOwnActor() const { return false; }
    virtual int32_t GetOwnId() const { return 0; }
    virtual int32_t GetOwnSide() const { return 0; }
    virtual uint32_t GetOwnStatus() const { return 0; }
    // The state word of the category-30 entry record (1 or 2 while an entry is open).
    virtual int32_t GetEntryStateWord() const { return 0; }

    // The group: its state word, status (0..4), countdown, leader, members and the leader's
    // placement action (a target actor and three floats).
    virtual int32_t GetGroupWord() const { return 0; }
    virtual int32_t GetGroupStatus() const { return 0; }
    virtual float GetGroupSeconds() const { return 0.0f; }
    virtual float GetGroupMaximum() const { return 0.0f; }
    virtual int32_t GetGroupLeader() const { return 0; }
    virtual int32_t GetGroupMemberId(int /*index*/) const { return 0; }
    virtual int32_t GetGroupMemberCount() const { return 0; }
    virtual bool IsGroupTargetKind13() const { return false; }
    virtual float GetGroupFloat(int /*index*/) const { return 0.0f; }
    // The name of an actor found by id (a replayed id maps to the own one), null when absent.
    virtual const wchar_t* FindActorName(int32_t /*id*/) const { return nullptr; }

    // The full-screen image overlay with a UI image.
    virtual void ShowScreenImage(int32_t /*imageId*/) {}
    // A background-music track through the sound manager, which takes its own lock.
    virtual void PlayMusic(int32_t /*track*/) {}
    // A track cross-faded on the music player itself under the sound manager's lock; nothing
    // when the sound manager has no lock.
    virtual void PlayMusicLocked(int32_t /*track*/) {}
};

IMatchControllerSource& GetMatchControllerSource();
// Installs the source (null puts the default back); returns what was installed before.
IMatchControllerSource* SetMatchControllerSource(IMatchControllerSource* source);

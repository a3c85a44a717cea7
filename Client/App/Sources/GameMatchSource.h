#pragma once
// The match controller's view of the running game: the category-30 match record and open area,
// the category-38 count of mode-3 matches, the own player, the seated group (the category-33
// state), the effect-command task's screen image and the sound manager's music.
#include "Client/UI/Windows/Match/MatchControllerSource.h"

class CGameMatchSource : public IMatchControllerSource {
public:
    int32_t GetMatchState() const override;
    int32_t GetMode() const override;
    float GetRemainingTime() const override;
    float GetTotalTime() const override;
    int32_t GetCount(int index) const override;
    int32_t GetResultKey() const override;
    int32_t GetResultKind() const override;
    int32_t GetStartValue() const override;
    int32_t GetMatchByte(int index) const override;
    const wchar_t* GetMatchName() const override;
    const wchar_t* GetSecondName() const override;
    S_MATCH_SIDE_VIEW GetSide(int index) const override;
    int32_t GetMode3Count() const override;
    S_MATCH_EVENT_VIEW GetEvent() const override;
    const wchar_t* GetNamedActorName() const override;
    bool IsNamedActorKind4() const override;
    int32_t GetNamedActorSide() const override;
    bool HasOwnActor() const override;
    int32_t GetOwnId() const override;
    int32_t GetOwnSide() const override;
    uint32_t GetOwnStatus() const override;
    int32_t GetEntryStateWord() const override;
    int32_t GetGroupWord() const override;
    int32_t GetGroupStatus() const override;
    float GetGroupSeconds() const override;
    float GetGroupMaximum() const override;
    int32_t GetGroupLeader() const override;
    int32_t GetGroupMemberId(int index) const override;
    int32_t GetGroupMemberCount() const override;
    bool IsGroupTargetKind13() const override;
    float GetGroupFloat(int index) const override;
    const wchar_t* FindActorName(int32_t id) const override;
    void ShowScreenImage(int32_t imageId) override;
    void PlayMusic(int32_t track) override;
    void PlayMusicLocked(int32_t track) override;
};

// Installs the source for the match controller (and removes it again).
void InstallGameMatchSource();
void RemoveGameMatchSource();

#pragma once
// The entry tracker's view of the game state: the category-12 state and the own player, the
// banner through the effect command task and the music through the sound manager.
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

class CCategory12State;
class CGameStateTask;

class CGameEntryTrackerSource : public IEntryTrackerSource {
public:
    // Over the program's game state unless another is given.
    explicit CGameEntryTrackerSource(CGameStateTask* game = nullptr) : m_pGame(game) {}

    int32_t GetEntryCount() const override;
    bool GetEntry(int32_t id, S_TRACKED_ENTRY& entry) const override;
    void SetDetailsState(int32_t id, int32_t state) override;
    int32_t TakeNewEntry() override;
    int32_t TakeAnnouncedEntry() override;
    int32_t TakeRemovedEntry3() override;
    int32_t TakeRemovedEntry2() override;
    int32_t TakeChangedEntry() override;
    int32_t GetFocusedEntry() const override;
    void SetFocusedEntry(int32_t id) override;
    int32_t GetTrackerSlot(int32_t id) const override;
    int32_t FindPairBySlot(int32_t slot) const override;
    int32_t FindPairIndex(int32_t id) const override;
    int32_t GetEntryBySlot(int32_t slot) const override;
    int32_t AddPair(int32_t id) override;
    int32_t AssignTrackerSlot(int32_t id) override;
    void ReleaseTrackerSlot(int32_t id) override;
    void DropPair(int32_t id) override;
    void SetTrackedEntry(int32_t slot, int32_t id) override;
    int32_t GetTrackedEntry(int32_t slot) const override;
    void SetLastGroupKey(int32_t key) override;
    int32_t GetGroupFlag(int32_t key) const override;
    bool GetGroupList(int32_t key, std::vector<int32_t>& ids) const override;
    int32_t CountItem(int32_t itemId) const override;
    bool GetOwnPlayerId(int32_t& id) const override;
    void ShowBanner(int32_t imageId) override;
    void PlayMusicLocked(int32_t track) override;

private:
    CGameStateTask& Game() const;
    CCategory12State& State() const;

    CGameStateTask* m_pGame;
};

// Installs the source (and removes it again).
void InstallGameEntryTrackerSource();
void RemoveGameEntryTrackerSource();

#pragma once
// What the entry tracker (0x5000F) reads and changes of the game state and asks of neighbours it
// may not include: the entries of the category-12 state and the ids the category-139 notices
// last named, the twenty tracker pairs, the group lists, the focused entry, the own player, the
// bag counts, the full-screen banner and the music. The application implements it over the game
// state and installs it at game set-up; without one there is no entry and nothing is shown or
// played.
#include <cstdint>
#include <vector>

struct S_TRACKED_ENTRY {
    static constexpr int kNameUnits = 128;
    static constexpr int kConditions = 8;

    int32_t nId = 0;
    int32_t nGroup = 0;           // compared with column 1 of the step table
    int32_t nKind = 0;            // key of the kind table
    int32_t nStep = 0;
    int32_t nProgress = 0;        // above 0: the entry has progress to show
    wchar_t szName[kNameUnits + 1] = {};
    uint8_t auConditionCodes[kConditions] = {};  // 20 item count, 30 met flag
    int32_t anItemIds[kConditions] = {};
    uint8_t auRequiredCounts[kConditions] = {};
    uint8_t auMet[kConditions] = {};
    float fTime = 0.0f;           // seconds
    int32_t nDetailsState = 0;    // 0 not asked, 1 asked, 2 received

    // Whether condition i (a met/unmet flag) is met; false outside the eight conditions.
    bool IsConditionMet(int i) const { return i >= 0 && i < kConditions && auMet[i] != 0; }
};

class IEntryTrackerSource {
public:
    virtual ~IEntryTrackerSource() = default;

    virtual int32_t GetEntryCount() const { return 0; }
    virtual bool GetEntry(int32_t /*id*/, S_TRACKED_ENTRY& /*entry*/) const { return false; }
    virtual void SetDetailsState(int32_t /*id*/, int32_t /*state*/) {}

    // The ids the notices named last (added, announced, removed by 3 or by 2, changed); each is
    // cleared as it is taken.
    virtual int32_t TakeNewEntry() { return 0; }
    virtual int32_t TakeAnnouncedEntry() { return 0; }
    virtual int32_t TakeRemovedEntry3() { return 0; }
    virtual int32_t TakeRemovedEntry2() { return 0; }
    virtual int32_t TakeChangedEntry() { return 0; }

    virtual int32_t GetFocusedEntry() const { return 0; }
    virtual void SetFocusedEntry(int32_t /*id*/) {}

    // The twenty pairs {entry id, tracker slot}.
    virtual int32_t GetTrackerSlot(int32_t /*id*/) const { return -1; }
    virtual int32_t FindPairBySlot(int32_t /*slot*/) const { return -1; }
    virtual int32_t FindPairIndex(int32_t /*id*/) const { return -1; }
    virtual int32_t GetEntryBySlot(int32_t /*slot*/) const { return 0; }
    virtual int32_t AddPair(int32_t /*id*/) { return -1; }
    virtual int32_t AssignTrackerSlot(int32_t /*id*/) { return -1; }
    virtual void ReleaseTrackerSlot(int32_t /*id*/) {}
    virtual void DropPair(int32_t /*id*/) {}
    // The entry a tracker slot shows, for the rest of the UI (0 when hidden).
    virtual void SetTrackedEntry(int32_t /*slot*/, int32_t /*id*/) {}
    virtual int32_t GetTrackedEntry(int32_t /*slot*/) const { return 0; }
    virtual void SetLastGroupKey(int32_t /*key*/) {}

    // The group lists: whether the state knows the group, and its ids.
    virtual int32_t GetGroupFlag(int32_t /*key*/) const { return 0; }
    virtual bool GetGroupList(int32_t /*key*/, std::vector<int32_t>& /*ids*/) const { return false; }

    // The count of an item over the bag slots.
    virtual int32_t CountItem(int32_t /*itemId*/) const { return 0; }
    // The own player's id; false without an own player.
    virtual bool GetOwnPlayerId(int32_t& /*id*/) const { return false; }

    // The full-screen banner of a UI image; nothing without its texture.
    virtual void ShowBanner(int32_t /*imageId*/) {}
    // A background-music track played under the sound manager's lock; nothing without the lock.
    virtual void PlayMusicLocked(int32_t /*track*/) {}
};

IEntryTrackerSource& GetEntryTrackerSource();
// Installs the source (null puts the default back); returns what was installed before.
IEntryTrackerSource* SetEntryTrackerSource(IEntryTrackerSource* source);

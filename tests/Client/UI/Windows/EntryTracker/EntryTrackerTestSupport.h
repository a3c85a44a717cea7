/*
 * Keeps the tracker's surroundings in memory, so that a test fills plain fields, runs the code and
 * reads the fields back. An entry reaches a tracker slot in two steps: AddPair gives its id one of
 * the pairs, then AssignTrackerSlot gives that pair a free slot. Id 0 marks a free pair and slot
 * -1 a pair without a slot, and the lookups rely on both. The tracked map is a separate table that
 * the pair methods neither read nor write. The hub services and the request recorder work on the
 * global controller manager and root task, so what they do reaches beyond the object itself.
 */
#pragma once
// The entry tracker tests' fakes: a category-12 state with entries, the twenty tracker pairs,
// group lists and bag counts that records banners and music, services that hand bound-control
// events to the hub, and a request router that records what reaches it.
#include "../ControllerTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <vector>

class CFakeEntryTrackerSource : public IEntryTrackerSource {
public:
    static constexpr int kPairs = 20;

    CFakeEntryTrackerSource()
    {
        for (int i = 0; i < kPairs; ++i)
            pairs[i] = {0, -1};
    }

    // The returned reference stays valid while more entries are added, because std::map does not
    // move its elements, so a test can fill in the other fields later. Adding an id again replaces
    // its kind and name and keeps the rest.
    S_TRACKED_ENTRY& Add(int32_t id, int32_t kind, const wchar_t* name)
    {
        S_TRACKED_ENTRY& e = entries[id];
        e.nId = id;
        e.nKind = kind;
        std::wcsncpy(e.szName, name, S_TRACKED_ENTRY::kNameUnits);
        return e;
    }

    int32_t GetEntryCount() const override { return static_cast<int32_t>(entries.size()); }
    bool GetEntry(int32_t id, S_TRACKED_ENTRY& entry) const override
    {
        auto it = entries.find(id);
        if (it == entries.end())
            return false;
        entry = it->second;
        return true;
    }
    void SetDetailsState(int32_t id, int32_t state) override
    {
        auto it = entries.find(id);
        if (it != entries.end())
            it->second.nDetailsState = state;
    }
    int32_t TakeNewEntry() override { return Take(newEntry); }
    int32_t TakeAnnouncedEntry() override { return Take(announced); }
    int32_t TakeRemovedEntry3() override { return Take(removed3); }
    int32_t TakeRemovedEntry2() override { return Take(removed2); }
    int32_t TakeChangedEntry() override { return Take(changed); }
    int32_t GetFocusedEntry() const override { return focused; }
    void SetFocusedEntry(int32_t id) override { focused = id; }

    int32_t FindPairIndex(int32_t id) const override
    {
        // Id 0 is refused here because free pairs hold it; without the test a search for 0 would
        // return the first free pair.
        for (int i = 0; id != 0 && i < kPairs; ++i)
            if (pairs[i].id == id)
                return i;
        return -1;
    }
    int32_t GetTrackerSlot(int32_t id) const override
    {
        const int32_t i = FindPairIndex(id);
        return i < 0 ? -1 : pairs[i].slot;
    }
    int32_t FindPairBySlot(int32_t slot) const override
    {
        // A negative slot finds nothing, since pairs that wait for a slot share the value -1.
        for (int i = 0; slot >= 0 && i < kPairs; ++i)
            if (pairs[i].id != 0 && pairs[i].slot == slot)
                return i;
        return -1;
    }
    int32_t GetEntryBySlot(int32_t slot) const override
    {
        const int32_t i = FindPairBySlot(slot);
        return i < 0 ? 0 : pairs[i].id;
    }
    // A known id gets its present index back, so an id never fills two pairs. A new pair starts
    // without a slot, and -1 means that no pair is free.
    int32_t AddPair(int32_t id) override
    {
        if (FindPairIndex(id) >= 0)
            return FindPairIndex(id);
        for (int i = 0; i < kPairs; ++i)
            if (pairs[i].id == 0) {
                pairs[i] = {id, -1};
                return i;
            }
        return -1;
    }
    int32_t AssignTrackerSlot(int32_t id) override
    {
        const int32_t i = FindPairIndex(id);
        if (i < 0)
            return -1;
        if (pairs[i].slot >= 0)
            return pairs[i].slot;
        // The lowest free slot from 0 to 4 wins: with slots 0 and 2 taken, the next entry gets 1.
        // When all five are taken the pair stays without a slot.
        for (int32_t s = 0; s < 5; ++s)
            if (FindPairBySlot(s) < 0)
                return pairs[i].slot = s;
        return -1;
    }
    // Gives up the slot but keeps the pair, so AssignTrackerSlot can serve the id again without
    // AddPair; DropPair gives up both.
    void ReleaseTrackerSlot(int32_t id) override
    {
        const int32_t i = FindPairIndex(id);
        if (i >= 0)
            pairs[i].slot = -1;
    }
    void DropPair(int32_t id) override
    {
        const int32_t i = FindPairIndex(id);
        if (i >= 0)
            pairs[i] = {0, -1};
    }
    void SetTrackedEntry(int32_t slot, int32_t id) override { tracked[slot] = id; }
    int32_t GetTrackedEntry(int32_t slot) const override
    {
        auto it = tracked.find(slot);
        return it == tracked.end() ? 0 : it->second;
    }
    void SetLastGroupKey(int32_t key) override { lastGroup = key; }
    // The flag tells whether a list is stored under the key, so an empty list also gives 1.
    int32_t GetGroupFlag(int32_t key) const override { return groups.count(key) != 0 ? 1 : 0; }
    bool GetGroupList(int32_t key, std::vector<int32_t>& ids) const override
    {
        auto it = groups.find(key);
        if (it == groups.end())
            return false;
        // The ids are appended to what the caller's vector already holds; an unknown key leaves
        // the vector as it was.
        ids.insert(ids.end(), it->second.begin(), it->second.end());
        return true;
    }
    int32_t CountItem(int32_t itemId) const override
    {
        auto it = itemCounts.find(itemId);
        return it == itemCounts.end() ? 0 : it->second;
    }
    bool GetOwnPlayerId(int32_t& id) const override
    {
        id = hasOwnPlayer ? 77 : 0;
        return hasOwnPlayer;
    }
    void ShowBanner(int32_t imageId) override { banners.push_back(imageId); }
    void PlayMusicLocked(int32_t track) override { music.push_back(track); }

    struct S_PAIR {
        int32_t id;
        int32_t slot;
    };
    std::map<int32_t, S_TRACKED_ENTRY> entries;
    S_PAIR pairs[kPairs];
    std::map<int32_t, int32_t> tracked;
    std::map<int32_t, std::vector<int32_t>> groups;
    std::map<int32_t, int32_t> itemCounts;
    int32_t newEntry = 0;
    int32_t announced = 0;
    int32_t removed3 = 0;
    int32_t removed2 = 0;
    int32_t changed = 0;
    int32_t focused = 0;
    int32_t lastGroup = 0;
    bool hasOwnPlayer = true;
    std::vector<int32_t> banners;
    std::vector<int32_t> music;

private:
    // Reading clears the field, so a value set by a test is handed out once and the next call
    // gives 0.
    static int32_t Take(int32_t& v)
    {
        const int32_t id = v;
        v = 0;
        return id;
    }
};

// Bound-control events go to the hub, as the UI manager's services send them.
class CHubServices : public CMessageServices {
public:
    void NotifyBinding(const int32_t* entry12) override
    {
        CUIElement::S_BINDING_ENTRY entry;
        // The memcpy below reads as many bytes as the entry has, so a size other than twelve words
        // would read past the caller's array or leave part of it out.
        static_assert(sizeof entry == 12 * sizeof(int32_t), "the entry is the twelve words");
        std::memcpy(&entry, entry12, sizeof entry);
        g_UIControllerManager.NotifyBinding(entry);
    }
};

class CRequestRecorder : public CTaskNode {
public:
    struct S_REQUEST {
        int32_t id;
        int32_t reply;
        std::vector<int32_t> args;
    };
    // Registration lasts as long as the object, so a recorder must be alive before the code under
    // test sends its requests.
    CRequestRecorder() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRequestRecorder() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_REQUEST r{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}};
        // Block words count from 1, and at most the first four are kept, so args[0] is word 1. A
        // message without a block is recorded with empty args.
        if (const CRequestBlock* block = RequestBlockOf(msg))
            for (int k = 1; k <= block->Count() && k <= 4; ++k)
                r.args.push_back(block->Word(k));
        requests.push_back(r);
        return 1;
    }
    int Count(int32_t id) const
    {
        int n = 0;
        for (const S_REQUEST& r : requests)
            n += r.id == id ? 1 : 0;
        return n;
    }
    std::vector<S_REQUEST> requests;
};

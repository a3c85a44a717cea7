#pragma once
// The category-38 state: a registration (state 0 to 4 with a value) that only the raid leader may
// start, a list of entries loaded page by page and completed from the member table, the member
// entries the match notices add, and a block of values the notices fill for the windows.
#include "Client/GameState/FeatureState.h"

#include <cstdint>
#include <vector>

struct S_CAT38_LIST_ENTRY {
    uint16_t nKey;
    uint8_t nTableByte1;
    uint8_t nTableByte2;
    int32_t nTableValue;
    wchar_t szName[9 + 1];
    uint8_t nValue;
};

struct S_CAT38_MEMBER_ENTRY {
    int32_t nId;
    uint16_t nValue;
    uint8_t nState;
};

class CPartyManager;

class CCategory38State : public CFeatureState {
public:
    static constexpr int32_t kMaxIds = 100;
    static constexpr int32_t kPageIds = 10;
    static constexpr int kNameUnits = 9;
    // The list holds at most the id list's size; the member entries a generous bound, since
    // every notice may add some. Both are bounded so that server notices cannot grow them
    // without limit.
    static constexpr size_t kMaxListEntries = 100;
    static constexpr size_t kMaxMemberEntries = 1000;
    // The request id of a page of ids (group 34, code 4).
    static constexpr int32_t kPageRequestId = 34820;
    // Results of CheckRegister.
    static constexpr int32_t kRegisterAllowed = 1;
    static constexpr int32_t kNotRaidLeader = 6002;
    static constexpr int32_t kAlreadyRegistered = 6006;

    explicit CCategory38State(CFeatureStates& owner);

    // The game state's clear: both lists emptied, then Reset.
    void Clear() override;
    void Reset();
    void ClearLists();
    // Member entries emptied, then Reset.
    void ClearEntries();

    // Asked before the registration request: 6002 unless the own player leads the raid (the
    // party's raid leadership), 6006 while a registration state is set, else 1.
    int32_t CheckRegister(const CPartyManager& party) const;

    // Paging of the list.
    bool ApplyIdList(const int32_t* ids, int32_t count);
    void RequestListPage();
    struct S_PAGE_ITEM {
        uint16_t nKey;
        const char* pszName;
        int32_t nNameLength;
        uint8_t nValue;
    };
    bool ApplyListEntries(const S_PAGE_ITEM* items, int32_t count);

    // Replies and notices of the registration.
    bool ApplyRegisterReply(int32_t value);
    bool ApplyCancel();
    bool ApplyState2Reply();
    bool ApplyStateReply(uint8_t state, int16_t value);
    bool ApplyRegisterNotice(int16_t value);
    bool ApplyCountNotice(int32_t count);
    bool ApplyStateNotice(uint8_t state);

    // The match notices 37 to 42.
    void ApplyNotice37(int16_t value1, int16_t value2);
    struct S_NOTICE_MEMBER {
        int32_t nId;
        uint16_t nValue;
        uint8_t nState;
    };
    // Appends the entries up to the first one already listed; the ids appended go to `added`
    // (room for count), their number is the result.
    int32_t ApplyNotice38(const S_NOTICE_MEMBER* entries, int32_t count, int32_t* added);
    void ApplyNotice39(int32_t id, uint8_t state);
    void ApplyNotice40(int32_t value, const int32_t* values, int32_t count, const int16_t (&h)[7],
                       const uint8_t (&c)[6]);
    void ApplyNotice42(int32_t value, int16_t value2, int16_t value3);

    size_t GetListCount() const { return m_List.size(); }
    const S_CAT38_LIST_ENTRY* GetListEntry(size_t n) const { return n < m_List.size() ? &m_List[n] : nullptr; }
    size_t GetEntryCount() const { return m_Entries.size(); }
    const S_CAT38_MEMBER_ENTRY* GetEntry(size_t n) const { return n < m_Entries.size() ? &m_Entries[n] : nullptr; }

    int32_t m_anBlockValues[20] = {};
    int32_t m_nBlockId = 0;
    uint16_t m_anBlockShorts[7] = {};
    uint8_t m_anBlockBytes[6] = {};
    int32_t m_nIdCount = 0;
    uint32_t m_anIds[kMaxIds] = {};
    int32_t m_nNextIdIndex = 0;
    int32_t m_nListComplete = 1;
    int32_t m_nValue = 0;
    int32_t m_nState = 0;
    int32_t m_anWords[3] = {1, 1, 1};
    int32_t m_anNoticeValues[4] = {};

private:
    void DropMemberEntries();

    std::vector<S_CAT38_LIST_ENTRY> m_List;
    std::vector<S_CAT38_MEMBER_ENTRY> m_Entries;
};

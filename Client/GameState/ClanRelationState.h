#pragma once
// The own clan's relation with one other clan: the relation state 0 to 3 with the display state
// derived from it, the other clan's name and values, the relation text, four counts, the names a
// relation step brings, and the list of clans with a relation, whose summaries load ten at a
// time. The replies of category 36 and notices of category 155 change it through the handlers;
// the request router asks its checks before it sends a relation request. The checks and the
// member names need the own clan, which the caller passes.
#include "Client/GameState/FeatureState.h"

#include <cstdint>
#include <vector>

class CClanManager;

// One clan of the relation list. Texts are always terminated.
struct S_CLAN_RELATION_ENTRY
{
    static constexpr int kNameUnits = 11;
    static constexpr int kTextUnits = 21;
    int32_t nId = 0;
    wchar_t szClanName[kNameUnits + 1] = {};
    int32_t nValue1 = 0;
    int32_t nValue2 = 0;
    uint8_t nValue3 = 0;
    uint8_t nValue4 = 0;
    wchar_t szText[kTextUnits + 1] = {};
};

// A summary as reply 36/10 gives it: UTF-8 texts of the given lengths (not terminated).
struct S_CLAN_RELATION_SUMMARY
{
    int32_t nId = 0;
    const char* pClanName = nullptr;
    int32_t nClanNameLength = 0;
    int32_t nValue1 = 0;
    int32_t nValue2 = 0;
    uint8_t nValue3 = 0;
    uint8_t nValue4 = 0;
    const char* pText = nullptr;
    int32_t nTextLength = 0;
};

class CClanRelationState : public CFeatureState
{
public:
    static constexpr int kNameUnits = 9;
    static constexpr int kClanNameUnits = S_CLAN_RELATION_ENTRY::kNameUnits;
    static constexpr int kTextUnits = S_CLAN_RELATION_ENTRY::kTextUnits;
    static constexpr int kMaxIds = 100;
    static constexpr int kPageIds = 10;

    // Ids of the texts the checks answer with.
    static constexpr int kOwnClan = 5411;
    static constexpr int kRelationExists = 5405;
    static constexpr int kNotInState1 = 5415;
    static constexpr int kNotInState1B = 5418;
    static constexpr int kNotInState2 = 5412;

    explicit CClanRelationState(CFeatureStates& owner);

    // ---- lifecycle
    // Clears everything but the previous clan name and the end code.
    void Reset();
    // Run by the game state's clear and when the own clan ends.
    void Clear() override { Reset(); }
    // Reset, and the previous clan name emptied.
    void Destroy();
    void SetState(uint8_t state);
    void ClearRelation();

    // ---- checks (1 when allowed, else a text id)
    int CheckTarget(const CClanManager& clan, int32_t clanId) const;
    int CheckAction9InState1(const CClanManager& clan) const;
    int CheckAction10InState1(const CClanManager& clan) const;
    int CheckAction8InState2(const CClanManager& clan) const;
    int CheckAction15(const CClanManager& clan) const;

    // ---- the relation list
    void ClearList();
    int32_t IsListRequestPending() const { return m_nListRequest; }
    void SetListRequestPending(int32_t on) { m_nListRequest = on; }
    void ApplyListIds(const int32_t* ids, int count);
    void RequestListPage();
    void ApplyListEntries(const S_CLAN_RELATION_SUMMARY* entries, int count);
    int GetEntryCount() const { return static_cast<int>(m_List.size()); }
    const S_CLAN_RELATION_ENTRY* GetEntry(int n) const;
    int32_t FindListIdByName(const wchar_t* text) const;

    // ---- replies of category 36
    // Reply 36/1; asks for the relation (request 30727) when the state is not 0.
    void ApplyInfoReply(const int32_t (&values)[4], uint8_t stateByte, const char* text, int32_t length);
    void SetText(const wchar_t* text);
    void ResetTextFlags();
    void ApplyTextReply(uint8_t flag, const char* text, int32_t length);
    void ApplyRelationReply(uint8_t state, const char* clanName, int32_t length, int32_t targetValue,
                            int32_t first, int32_t second, uint16_t third, uint8_t secondByte);
    void ApplyRelationByIdReply(const wchar_t* clanName, int32_t targetValue, int32_t first, int32_t second,
                                uint16_t third, uint8_t secondByte);
    void ApplyRelationByNameReply(const wchar_t* clanName, int32_t first, int32_t second, uint16_t third,
                                  uint8_t secondByte);
    void EndRelation();
    void SetState3();

    // ---- notices of category 155
    void ApplyNotice2(const int32_t (&values)[4]);
    void ApplyNotice3(const CClanManager& clan, int32_t memberId);
    void ApplyNotice6();
    void ApplyNotice8(uint8_t state);
    void ApplyNotice11(const CClanManager& clan, int32_t memberId, const char* clanName, int32_t length);
    void ApplyNotice13(const CClanManager& clan, int32_t memberId, const char* clanName, int32_t length);
    void ApplyNotice14(const char* name, int32_t nameLength, const char* clanName, int32_t length);
    void ApplyNotice15(const char* clanName, int32_t length);
    void ApplyNotice16(const char* name, int32_t nameLength, const char* clanName, int32_t length);
    void ApplyNotice18(const CClanManager& clan, int32_t memberId, const char* clanName, int32_t length);
    void ApplyNotice20(int32_t value);
    void ApplyNotice21(const char* clanName, int32_t length, int16_t endCode);

    // ---- fields
    int32_t GetPreviousState() const { return m_nPreviousState; }
    const wchar_t* GetPreviousClanName() const { return m_szPreviousClanName; }
    int32_t IsListComplete() const { return m_nListComplete; }
    int32_t GetIdCount() const { return m_nIdCount; }
    int32_t GetNextIdIndex() const { return m_nNextIdIndex; }
    const wchar_t* GetPlayerName() const { return m_szPlayerName; }
    int32_t GetTargetValue() const { return m_nTargetValue; }
    const wchar_t* GetTargetClanName() const { return m_szTargetClanName; }
    int32_t GetMemberId() const { return m_nMemberId; }
    const wchar_t* GetMemberName() const { return m_szMemberName; }
    int32_t GetStateFlag() const { return m_nStateFlag; }
    void ClearStateFlag() { m_nStateFlag = 0; }
    uint8_t GetState() const { return m_nState; }
    int32_t GetInfoValue(int n) const { return n >= 0 && n < 4 ? m_anInfo[n] : 0; }
    int32_t GetFirstTargetValue() const { return m_nFirstTarget; }
    int32_t GetSecondTargetValue() const { return m_nSecondTarget; }
    uint16_t GetThirdTargetValue() const { return m_nThirdTarget; }
    int32_t GetRelationValue() const { return m_nRelationValue; }
    uint8_t GetTextFlag() const { return m_nTextFlag; }
    const wchar_t* GetText() const { return m_szText; }
    int32_t GetTextChanged() const { return m_nTextChanged; }
    int16_t GetEndCode() const { return m_nEndCode; }
    uint8_t GetSecondByte() const { return m_nSecondByte; }
    int32_t GetDisplayState() const { return m_nDisplayState; }

private:
    void SetMember(const CClanManager& clan, int32_t memberId);
    void SetTargetClanName(const char* clanName, int32_t length);

    int32_t m_nPreviousState = 0;
    wchar_t m_szPreviousClanName[kClanNameUnits + 1] = {};
    int32_t m_nListComplete = 0;
    int32_t m_nIdCount = 0;
    int32_t m_anIds[kMaxIds] = {};
    int32_t m_nNextIdIndex = 0;
    wchar_t m_szPlayerName[kNameUnits + 1] = {};
    int32_t m_nTargetValue = 0;
    wchar_t m_szTargetClanName[kClanNameUnits + 1] = {};
    int32_t m_nMemberId = 0;
    wchar_t m_szMemberName[kNameUnits + 1] = {};
    int32_t m_nStateFlag = 0;
    uint8_t m_nState = 0;
    int32_t m_anInfo[4] = {};
    int32_t m_nFirstTarget = 0;
    int32_t m_nSecondTarget = 0;
    int32_t m_nRelationValue = 0;
    uint16_t m_nThirdTarget = 0;
    uint8_t m_nTextFlag = 0;
    wchar_t m_szText[kTextUnits + 1] = {};
    int32_t m_nTextChanged = 0;
    std::vector<S_CLAN_RELATION_ENTRY> m_List;
    int32_t m_nListRequest = 0;
    // The end code of notice 155/21 (kept whole: the controller tells 5425 and 5431 apart).
    int16_t m_nEndCode = 0;
    uint8_t m_nSecondByte = 0;
    int32_t m_nDisplayState = 0;
};

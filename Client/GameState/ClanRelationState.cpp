/*
 * Holds the own clan's relation with one other clan and loads the list of related clans in pages.
 * Replies and notices arrive as raw values and texts; the texts are cut to fixed, terminated
 * fields, and outside Reset a new state goes through SetState so that the display state follows
 * it. For the list, ApplyListIds stores the ids and asks for the first page, and ApplyListEntries
 * appends a page and asks for the next until the ids run out. The checks test the relation state
 * first and then leave the member's rights to the clan manager.
 */
#include "Client/GameState/ClanRelationState.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/FeatureStates.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cwchar>

namespace {

// Matches kMaxIds, where ApplyListEntries stops, so appending never reallocates and pointers from
// GetEntry stay good while further pages arrive.
constexpr int kListReserve = 100;

// Copies at most units units of a terminated text into dest (units + 1), always terminated.
void CopyUnits(wchar_t* dest, const wchar_t* source, int units)
{
    // A null source gives an empty text; SetMember relies on this for a member it can't find.
    int i = 0;
    for (; source && i < units && source[i] != 0; ++i)
        dest[i] = source[i];
    dest[i] = 0;
}

// Converts length UTF-8 bytes into at most units units (dest holds units + 1), terminated.
void ConvertUnits(wchar_t* dest, int units, const char* utf8, int32_t length)
{
    dest[0] = 0;
    if (!utf8 || length <= 0)
        return;
    const int written = Utf8ToUtf16(dest, units + 1, utf8, length);
    // The clamp keeps the terminator inside dest whatever the converter returns: with 11 units, a
    // result of 12 ends the text at index 11 and a negative one leaves it empty.
    dest[std::max(0, std::min(written, units))] = 0;
    dest[units] = 0;
}

// A null block sends the request id alone.
void SendRouterRequest(int32_t requestId, const CRequestBlock* block)
{
    // No reply target: the request router answers nobody.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, 0, 0, 0, 1, RequestBlockWord(block));
    SendTaskMessage(request);
}

} // namespace

CClanRelationState::CClanRelationState(CFeatureStates& owner) : CFeatureState(owner)
{
    // The member initializers already zero the fields; what this call adds is the list's reserved
    // capacity.
    Reset();
}

// ---------------------------------------------------------------- lifecycle

void CClanRelationState::Reset()
{
    m_nPreviousState = 0;
    m_nListComplete = 0;
    m_nIdCount = 0;
    std::fill(std::begin(m_anIds), std::end(m_anIds), 0);
    m_nNextIdIndex = 0;
    m_szPlayerName[0] = 0;
    m_nTargetValue = 0;
    m_szTargetClanName[0] = 0;
    m_nMemberId = 0;
    m_szMemberName[0] = 0;
    m_nStateFlag = 0;
    m_nState = 0;
    std::fill(std::begin(m_anInfo), std::end(m_anInfo), 0);
    m_nFirstTarget = 0;
    m_nSecondTarget = 0;
    m_nRelationValue = 0;
    m_nThirdTarget = 0;
    m_nTextFlag = 0;
    m_szText[0] = 0;
    m_nTextChanged = 0;
    m_List.clear();
    // Clearing a vector keeps its capacity, so this allocates on the first run only.
    m_List.reserve(kListReserve);
    m_nListRequest = 0;
    m_nSecondByte = 0;
    m_nDisplayState = 0;
}

void CClanRelationState::Destroy()
{
    // The end code outlives this too; only a later notice 21 overwrites it.
    Reset();
    m_szPreviousClanName[0] = 0;
}

void CClanRelationState::SetState(uint8_t state)
{
    // The display state swaps 1 and 2. State 3 keeps the old one, so after 1 and then 3 it is
    // still 2, which tells which state came before.
    m_nState = state;
    switch (state) {
    case 0: m_nDisplayState = 0; break;
    case 1: m_nDisplayState = 2; break;
    case 2: m_nDisplayState = 1; break;
    default: break;   // state 3 and above keep the display state
    }
}

// Leaves the second byte, the state flag, the relation value and the relation text alone; callers
// that want those cleared do it themselves.
void CClanRelationState::ClearRelation()
{
    SetState(0);
    m_nDisplayState = 0;
    m_szTargetClanName[0] = 0;
    m_nTargetValue = 0;
    m_nFirstTarget = 0;
    m_nSecondTarget = 0;
    m_nThirdTarget = 0;
}

// ---------------------------------------------------------------- checks

int CClanRelationState::CheckTarget(const CClanManager& clan, int32_t clanId) const
{
    // The first failing test decides the text: own clan, then a relation in any state but 0, then
    // the missing right.
    if (clanId == clan.GetClanId())
        return kOwnClan;
    if (m_nState != 0)
        return kRelationExists;
    return clan.CheckAction7();
}

int CClanRelationState::CheckAction9InState1(const CClanManager& clan) const
{
    // The state is tested before the right, so a member without the right still gets the state's
    // text when the state is wrong.
    return m_nState != 1 ? kNotInState1 : clan.CheckAction9();
}

int CClanRelationState::CheckAction10InState1(const CClanManager& clan) const
{
    // Same state test as for action 9, but refused with its own text id.
    return m_nState != 1 ? kNotInState1B : clan.CheckAction10();
}

int CClanRelationState::CheckAction8InState2(const CClanManager& clan) const
{
    return m_nState != 2 ? kNotInState2 : clan.CheckAction8();
}

int CClanRelationState::CheckAction15(const CClanManager& clan) const
{
    // The relation state plays no part here; the right alone decides.
    return clan.CheckAction15();
}

// ---------------------------------------------------------------- the relation list

void CClanRelationState::ClearList()
{
    // ApplyListIds does not empty m_List or lower m_nListComplete, so a reload needs this first,
    // or the new summaries land behind the old ones. The pending request flag is not touched.
    m_List.clear();
    m_nIdCount = 0;
    m_nNextIdIndex = 0;
    m_nListComplete = 0;
}

void CClanRelationState::ApplyListIds(const int32_t* ids, int count)
{
    // Null ids or a count of zero or less give n = 0, and RequestListPage then marks the list
    // complete at once. A count of 130 is cut to 100.
    const int n = ids ? std::max(0, std::min(count, kMaxIds)) : 0;
    std::copy(ids, ids + n, m_anIds);
    m_nIdCount = n;
    m_nNextIdIndex = 0;
    RequestListPage();
}

// Sends the next slice of at most ten ids. With 23 ids the calls ask for 10, 10 and 3; the fourth
// finds index 23 at the count, marks the list complete and lowers the pending flag.
void CClanRelationState::RequestListPage()
{
    if (m_nNextIdIndex >= m_nIdCount) {
        m_nListComplete = 1;
        m_nListRequest = 0;
        return;
    }
    const int n = std::min(kPageIds, m_nIdCount - m_nNextIdIndex);
    const int32_t* ids = m_anIds + m_nNextIdIndex;
    // The index moves when a page is asked for, not when it is answered, so ids missing from a
    // reply are not asked for again.
    m_nNextIdIndex += n;
    // The block lives on this stack: the router reads it before the send returns.
    const CRequestBlock block = CRequestBlock().AddAddress(ids).AddWord(n);
    SendRouterRequest(kRelationRequestPage, &block);
}

void CClanRelationState::ApplyListEntries(const S_CLAN_RELATION_SUMMARY* entries, int count)
{
    for (int i = 0; entries && i < count; ++i) {
        // The list never grows past the ids it can ask for.
        if (GetEntryCount() >= kMaxIds)
            break;
        const S_CLAN_RELATION_SUMMARY& e = entries[i];
        S_CLAN_RELATION_ENTRY entry;
        entry.nId = e.nId;
        ConvertUnits(entry.szClanName, kClanNameUnits, e.pClanName, e.nClanNameLength);
        entry.nValue1 = e.nValue1;
        entry.nValue2 = e.nValue2;
        entry.nValue3 = e.nValue3;
        entry.nValue4 = e.nValue4;
        ConvertUnits(entry.szText, kTextUnits, e.pText, e.nTextLength);
        m_List.push_back(entry);
    }
    // Runs even after an empty or null page; without it the paging would stop and the list would
    // never become complete.
    RequestListPage();
}

const S_CLAN_RELATION_ENTRY* CClanRelationState::GetEntry(int n) const
{
    // The pointer goes into m_List, so it must not be kept across ClearList or Reset.
    return n >= 0 && n < GetEntryCount() ? &m_List[static_cast<size_t>(n)] : nullptr;
}

int32_t CClanRelationState::FindListIdByName(const wchar_t* text) const
{
    // The match is exact and case-sensitive. Stored names are cut to 11 units, so a longer text
    // finds nothing; 0 means not found.
    if (!text)
        return 0;
    for (const S_CLAN_RELATION_ENTRY& e : m_List)
        if (std::wcscmp(e.szClanName, text) == 0)
            return e.nId;
    return 0;
}

// ---------------------------------------------------------------- replies

void CClanRelationState::ApplyInfoReply(const int32_t (&values)[4], uint8_t stateByte, const char* text,
                                        int32_t length)
{
    m_anInfo[0] = values[0];
    m_anInfo[1] = values[1];
    // The last two values swap places: values[2] is read back with GetInfoValue(3) and values[3]
    // with GetInfoValue(2). ApplyNotice2 keeps the same order.
    m_anInfo[3] = values[2];
    m_anInfo[2] = values[3];
    // One byte carries two things: the top bit is the text flag, the low seven bits the state.
    // 0x82 gives flag 1 and state 2.
    m_nTextFlag = static_cast<uint8_t>(stateByte >> 7);
    SetState(static_cast<uint8_t>(stateByte & 0x7F));
    ConvertUnits(m_szText, kTextUnits, text, length);
    if (m_nState != 0)
        SendRouterRequest(kRelationRequestRelation, nullptr);
}

void CClanRelationState::SetText(const wchar_t* text)
{
    m_nTextFlag = 1;
    CopyUnits(m_szText, text, kTextUnits);
    // Notice 3 raises this mark; storing a text lowers it again.
    m_nTextChanged = 0;
}

void CClanRelationState::ResetTextFlags()
{
    // Only the flags fall; the text itself stays in m_szText.
    m_nTextFlag = 0;
    m_nTextChanged = 0;
}

void CClanRelationState::ApplyTextReply(uint8_t flag, const char* text, int32_t length)
{
    m_nTextFlag = flag;
    ConvertUnits(m_szText, kTextUnits, text, length);
    m_nTextChanged = 0;
}

void CClanRelationState::ApplyRelationReply(uint8_t state, const char* clanName, int32_t length,
                                            int32_t targetValue, int32_t first, int32_t second, uint16_t third,
                                            uint8_t secondByte)
{
    SetState(state);
    SetTargetClanName(clanName, length);
    // Copied after the conversion, so the previous name is the cut form and is already set while
    // the relation still stands.
    CopyUnits(m_szPreviousClanName, m_szTargetClanName, kClanNameUnits);
    m_nTargetValue = targetValue;
    m_nFirstTarget = first;
    m_nSecondTarget = second;
    m_nThirdTarget = third;
    m_nSecondByte = secondByte;
    // A full reply settles what notice 8 flagged.
    m_nStateFlag = 0;
}

void CClanRelationState::ApplyRelationByIdReply(const wchar_t* clanName, int32_t targetValue, int32_t first,
                                                int32_t second, uint16_t third, uint8_t secondByte)
{
    CopyUnits(m_szTargetClanName, clanName, kClanNameUnits);
    m_nTargetValue = targetValue;
    m_nFirstTarget = first;
    m_nSecondTarget = second;
    m_nThirdTarget = third;
    // State 2 is fixed here, which makes the display state 1.
    SetState(2);
    m_nSecondByte = secondByte;
}

// Unlike the reply by id, this brings no target value, so m_nTargetValue keeps what it held.
void CClanRelationState::ApplyRelationByNameReply(const wchar_t* clanName, int32_t first, int32_t second,
                                                  uint16_t third, uint8_t secondByte)
{
    CopyUnits(m_szTargetClanName, clanName, kClanNameUnits);
    m_nFirstTarget = first;
    m_nSecondTarget = second;
    m_nThirdTarget = third;
    m_nSecondByte = secondByte;
    SetState(2);
}

void CClanRelationState::EndRelation()
{
    // Must come before ClearRelation, which empties the target name.
    CopyUnits(m_szPreviousClanName, m_szTargetClanName, kClanNameUnits);
    ClearRelation();
}

void CClanRelationState::SetState3()
{
    m_nTextFlag = 0;
    SetState(3);
}

// ---------------------------------------------------------------- notices

void CClanRelationState::ApplyNotice2(const int32_t (&values)[4])
{
    m_anInfo[0] = values[0];
    m_anInfo[1] = values[1];
    m_anInfo[3] = values[2];
    m_anInfo[2] = values[3];
}

void CClanRelationState::ApplyNotice3(const CClanManager& clan, int32_t memberId)
{
    SetMember(clan, memberId);
    m_nTextChanged = 1;
}

void CClanRelationState::ApplyNotice6()
{
    m_nTextFlag = 0;
}

void CClanRelationState::ApplyNotice8(uint8_t state)
{
    // State 0 clears the values but keeps the target clan name, unlike ClearRelation. States 1 and
    // 2 raise the state flag, which stays up until ClearStateFlag, a relation reply, a reset or a
    // notice with state 0; state 3 leaves it as it was.
    SetState(state);
    if (state == 0) {
        m_nTargetValue = 0;
        m_nFirstTarget = 0;
        m_nSecondTarget = 0;
        m_nThirdTarget = 0;
        m_nSecondByte = 0;
        m_nStateFlag = 0;
    } else if (state == 1 || state == 2) {
        m_nStateFlag = 1;
    }
}

void CClanRelationState::ApplyNotice11(const CClanManager& clan, int32_t memberId, const char* clanName,
                                       int32_t length)
{
    SetMember(clan, memberId);
    SetTargetClanName(clanName, length);
}

void CClanRelationState::ApplyNotice13(const CClanManager& clan, int32_t memberId, const char* clanName,
                                       int32_t length)
{
    // Has to run first: it empties the target clan name that is set two lines down.
    ClearRelation();
    SetMember(clan, memberId);
    SetTargetClanName(clanName, length);
}

void CClanRelationState::ApplyNotice14(const char* name, int32_t nameLength, const char* clanName, int32_t length)
{
    ApplyNotice16(name, nameLength, clanName, length);
    m_nTextFlag = 0;
    // The display state stays at what the earlier state gave it.
    SetState(3);
}

void CClanRelationState::ApplyNotice15(const char* clanName, int32_t length)
{
    ClearRelation();
    SetTargetClanName(clanName, length);
}

void CClanRelationState::ApplyNotice16(const char* name, int32_t nameLength, const char* clanName, int32_t length)
{
    ConvertUnits(m_szPlayerName, kNameUnits, name, nameLength);
    SetTargetClanName(clanName, length);
}

void CClanRelationState::ApplyNotice18(const CClanManager& clan, int32_t memberId, const char* clanName,
                                       int32_t length)
{
    SetMember(clan, memberId);
    SetTargetClanName(clanName, length);
    m_nTextFlag = 0;
    SetState(3);
}

void CClanRelationState::ApplyNotice20(int32_t value)
{
    // ClearRelation doesn't touch this value, so it is stored for zero as well.
    m_nRelationValue = value;
    if (value == 0)
        ClearRelation();
}

void CClanRelationState::ApplyNotice21(const char* clanName, int32_t length, int16_t endCode)
{
    // Taken before ClearRelation sets the state to 0. The previous clan name comes from the
    // notice, not from the target name held so far.
    m_nPreviousState = m_nState;
    ClearRelation();
    ConvertUnits(m_szPreviousClanName, kClanNameUnits, clanName, length);
    m_nEndCode = endCode;
}

// ---------------------------------------------------------------- helpers

void CClanRelationState::SetMember(const CClanManager& clan, int32_t memberId)
{
    m_nMemberId = memberId;
    // The member list loads in pages, so the id may not be there yet; the id is then kept with an
    // empty name.
    const S_CLAN_MEMBER* member = clan.FindListEntry(memberId);
    CopyUnits(m_szMemberName, member ? member->szName : nullptr, kNameUnits);
}

void CClanRelationState::SetTargetClanName(const char* clanName, int32_t length)
{
    ConvertUnits(m_szTargetClanName, kClanNameUnits, clanName, length);
}

// The character's list-state word and its list requests.
#include "Client/Actor/ActorClasses.h"

#include "Client/Base/TaskMessage.h"

namespace {

// Keeps two bits per list in one 16-bit word: 0 is not asked for, 1 is requested, 2 is loaded.
// RequestList moves 0 to 1 and sends the request, MarkListLoaded moves 1 to 2, and ClearListState
// goes back to 0 so that the list can be requested again.
constexpr int32_t kFirstListCode = 35;
constexpr int32_t kLastListCode = 39;
// Request ids of the lists are 3072 + code: group 3's items 35 to 39.
constexpr int32_t kListRequestBase = 3072;

// Code 35 gives shift 0 and code 39 gives shift 8. Check IsListCode first: a lower code would give
// a negative shift.
int32_t ListShift(int32_t code)
{
    return (code - kFirstListCode) * 2;
}

bool IsListCode(int32_t code)
{
    return code >= kFirstListCode && code <= kLastListCode;
}

} // namespace

int32_t CCharacter::GetListState(int32_t code) const
{
    if (!IsListCode(code))
        return 0;
    switch ((m_nListState >> ListShift(code)) & 3u) {
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

void CCharacter::MarkListLoaded(int32_t code)
{
    if (GetListState(code) != 1)
        return;
    const int32_t shift = ListShift(code);
    m_nListState = static_cast<uint16_t>((m_nListState & ~(3u << shift)) | (2u << shift));
}

void CCharacter::ClearListState(int32_t code)
{
    if (IsListCode(code))
        m_nListState = static_cast<uint16_t>(m_nListState & ~(3u << ListShift(code)));
}

void CCharacter::RequestList(int32_t code)
{
    if (!IsListCode(code) || GetListState(code) != 0)
        return;
    m_nListState = static_cast<uint16_t>(m_nListState | (1u << ListShift(code)));
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kListRequestBase + code, GetId());
    SendTaskMessage(request);
}

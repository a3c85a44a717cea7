/*
 * Routes data messages by sub id to a handler table indexed by group, and holds the steps around a
 * request: checking the connection, building the reply message from the request's own parameters,
 * and registering it under a serial. The send helpers reduce the socket's result to 1 or 0, and
 * two free functions split an inventory slot into page and index.
 */
#include "Client/Net/NetRequestTask.h"

#include "Client/Net/PendingRequests.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Base/VectorMath.h"

CNetRequestTask::CNetRequestTask() : CStateTask(kTaskRequestRouter)
{
    SetPriority(kPriority);
    SetFlags(TASK_FLAG_KEPT);
}

CNetRequestTask::GroupHandler CNetRequestTask::GetGroupHandler(int group) const
{
    if (group < 0 || group >= kGroupCount)
        return nullptr;
    return m_apfnGroups[group];
}

void CNetRequestTask::SetGroupHandler(int group, GroupHandler handler)
{
    if (group >= 0 && group < kGroupCount)
        m_apfnGroups[group] = handler;
}

int CNetRequestTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    if (msg.nSubId < kFirstRequestId || msg.nSubId > kLastRequestId)
        return 1;
    // Each group spans 1024 ids: 20481 is 20 * 1024 + 1, so it goes to group 20.
    const int group = msg.nSubId / 1024;
    // Groups 7, 8, 9, 11, 18, 21, 23, 24, 26 and 27 have no handler: their requests are ignored.
    if (GroupHandler handler = GetGroupHandler(group))
        (this->*handler)(msg);
    return 1;
}

void CNetRequestTask::NotConnected()
{
    S_TASK_MESSAGE report(kTaskGameState, TASK_KIND_DATA, 0, kNoConnectionReport);
    SendTaskMessage(report);
}

bool CNetRequestTask::RequireConnection()
{
    if (m_pSocket && m_pSocket->IsConnected())
        return true;
    // A failed check also sends the report, so calling this twice for one request reports twice.
    NotConnected();
    return false;
}

S_TASK_MESSAGE CNetRequestTask::MakeReplyMessage(const S_TASK_MESSAGE& request, int replyWord)
{
    S_TASK_MESSAGE reply;
    reply.nClassCode = static_cast<int32_t>(request.anParam[0]);
    reply.nId = static_cast<int32_t>(request.anParam[1]);
    // With 2, parameter 2 is the sub id and the kind is fixed to data; any other value reads the
    // kind from parameter 2 and the sub id from parameter 3.
    if (replyWord == 2) {
        reply.nKind = TASK_KIND_DATA;
        reply.nSubId = static_cast<int32_t>(request.anParam[2]);
    } else {
        reply.nKind = static_cast<int32_t>(request.anParam[2]);
        reply.nSubId = static_cast<int32_t>(request.anParam[3]);
    }
    return reply;
}

bool CNetRequestTask::RegisterReply(int serial, const S_TASK_MESSAGE& request, const S_TASK_MESSAGE& reply,
                                    int flagWord)
{
    // flagWord indexes anParam, so it is bounded before the read below; a reply without a positive
    // sub id is not registered.
    if (!m_pPending || serial < 1 || reply.nSubId < 1 || flagWord < 0 || flagWord > 6)
        return false;
    m_pPending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(request.nSubId), reply,
                               static_cast<uint32_t>(request.anParam[flagWord]));
    return true;
}

int CNetRequestTask::SendRequest20_1AtPosition(int32_t actorId, const S_VECTOR4& position)
{
    if (!m_pSocket)
        return 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    Vec3ToMilli(&x, &y, &z, position);
    return m_pSocket->Request_20_1(actorId, x, y, z) > 0 ? 1 : 0;
}

int CNetRequestTask::SendRequest20_1Secondary(int32_t actorId)
{
    return m_pSocket && m_pSocket->Request_20_1_Secondary(actorId) > 0 ? 1 : 0;
}

int CNetRequestTask::SendRequest20_16Mode1()
{
    return m_pSocket && m_pSocket->Request_20_16() > 0 ? 1 : 0;
}

int CNetRequestTask::SendRequest20_16Mode2()
{
    return m_pSocket && m_pSocket->Request_20_16_Secondary() > 0 ? 1 : 0;
}

int InventoryPageOfSlot(int slot)
{
    // Slots up to 10 map to page 4; later ones fill pages of 20 from page 0, so slot 35 gives 24 /
    // 20 = page 1.
    return slot <= 10 ? 4 : (slot - 11) / 20;
}

int InventoryIndexOnPage(int slot)
{
    // Must split at the same slot as InventoryPageOfSlot: slot 35 gives 24 % 20 = index 4, while
    // slot 10 stays 10.
    return slot <= 10 ? slot : (slot - 11) % 20;
}

/*
 * Carries the game state's detail requests and position queries to the game socket and returns
 * their serials as 16-bit numbers. The caller then files a detail serial with the pending requests
 * through a separate call.
 */
#include "Client/Net/Handlers/SocketGameConnection.h"

#include "Client/Net/GameClientSocket.h"
#include "Client/Net/PendingRequests.h"

uint16_t CSocketGameConnection::SendDetailRequest(bool objectRequest, uint32_t id, uint32_t mask)
{
    if (!m_pSocket)
        return 0xFFFF;
    const int serial = objectRequest ? m_pSocket->Request_33_19(static_cast<int32_t>(id), static_cast<int32_t>(mask))
                                     : m_pSocket->Request_2_75(static_cast<int32_t>(id), static_cast<int32_t>(mask));
    // The cast keeps the low 16 bits, so a serial of -1 becomes 0xFFFF, the same value as without
    // a socket.
    return static_cast<uint16_t>(serial);
}

uint16_t CSocketGameConnection::SendPositionQuery(uint8_t query, uint32_t id)
{
    if (!m_pSocket)
        return 0xFFFF;
    const int32_t actor = static_cast<int32_t>(id);
    switch (query) {
    case 26: return static_cast<uint16_t>(m_pSocket->Request_6_26(actor));
    case 48: return static_cast<uint16_t>(m_pSocket->Request_6_48(actor));
    case 128: return static_cast<uint16_t>(m_pSocket->Request_6_128(actor));
    default: return 0xFFFF;
    }
}

void CSocketGameConnection::FileDetailRequest(uint16_t serial, uint32_t id)
{
    // Without a pending store the serial is dropped and nothing is recorded for the id.
    if (m_pPending)
        m_pPending->Add(serial, id);
}

int32_t CSocketGameConnection::GetWorstKeepAliveDelay() const
{
    return m_pSocket ? m_pSocket->GetPingRing().GetWorstDelay() : 0;
}

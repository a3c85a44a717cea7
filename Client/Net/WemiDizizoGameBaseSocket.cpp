/*
 * Runs the game's connection on top of the kit socket: Init starts the kit, allocates the buffers
 * and sets the framing, Connect picks mode and cipher, and OnData routes received bytes by that
 * mode. Close shuts the whole kit down, so Init must run again before another Connect. Connection
 * events update the open flag, close the connection unless the connect succeeded, and end in
 * Deliver.
 */
#include "Client/Net/WemiDizizoGameBaseSocket.h"

#include "Client/Net/NetEventSink.h"
#include "Client/Net/PacketPlayerLink.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CWemiDizizoGameBaseSocket, CVceSocket)

CWemiDizizoGameBaseSocket::~CWemiDizizoGameBaseSocket()
{
    CloseConnection();
    std::free(m_pReceiveBuffer);
    // DropBatch zeroes the pending bytes, so it must run while m_pBatch is still allocated.
    DropBatch();
    std::free(m_pBatch);
    if (m_pPlayer)
        m_pPlayer->StopPacketRecording();
}

uint32_t CWemiDizizoGameBaseSocket::Now() const
{
    return m_pfnClock ? m_pfnClock() : static_cast<uint32_t>(GetTickCount());
}

void CWemiDizizoGameBaseSocket::Close()
{
    CVceSocket::Close();
    if (IsNetworkKitUp()) {
        vce_finalize();
        SetNetworkKitDown();
    }
}

void CWemiDizizoGameBaseSocket::Poll(int count)
{
    // Replay steps first and the sent flag is cleared last, so a mark set during this poll does
    // not carry into the next.
    if (m_pPlayer)
        m_pPlayer->StepPacketReplay(*this);
    CVceSocket::Poll(count);
    m_nModeFlags &= static_cast<uint8_t>(~kSentThisTick);
}

int CWemiDizizoGameBaseSocket::Init()
{
    if (!IsNetworkKitUp() && !InitNetworkKit(1, 0))
        return 0;
    if (!m_pReceiveBuffer) {
        m_pReceiveBuffer = static_cast<uint8_t*>(std::calloc(kReceiveBufferBytes, 1));
        if (!m_pReceiveBuffer)
            return 0;
    }
    const int capacity = GetBatchCapacity();
    if (!m_pBatch) {
        // A calloc of zero bytes may return null, which would read as a failed allocation, hence
        // at least 1.
        m_pBatch = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity > 0 ? capacity : 1), 1));
        if (!m_pBatch)
            return 0;
    }
    DropBatch();
    return SetFraming(0, 0);
}

int CWemiDizizoGameBaseSocket::Connect(const char* host, int port, int mode)
{
    if (mode < 1 || mode > 3)
        return -1;
    // Overwrites the whole byte, so a leftover kSentThisTick goes too.
    m_nModeFlags = static_cast<uint8_t>(mode);
    m_Host = host ? host : "";
    m_nPort = port;
    switch (mode) {
    case 1:
        m_nCipherKind = 0;
        m_nKeyLength = 0;
        break;
    case 2:
        m_nCipherKind = GetMode2CipherKind();
        m_nKeyLength = GetMode2KeyLength();
        break;
    default:
        m_nCipherKind = 1;
        m_nKeyLength = 16;
        break;
    }
    m_nOpen = 0;
    DropBatch();
    // The base returns 1 for a started connect, this method 0; it does not yet mean connected.
    return CVceSocket::Connect() == 1 ? 0 : -1;
}

int CWemiDizizoGameBaseSocket::OnData(const uint8_t* data, int length)
{
    switch (GetMode()) {
    case 1:
        return ParseLogin(data, length);
    case 2:
        if (m_pPlayer)
            m_pPlayer->RecordReceivedPacket(data, length);
        return Dispatch(data, length);
    case 3:
        return ParseMode3(data, length);
    default:
        return -1;
    }
}

void CWemiDizizoGameBaseSocket::DropBatch()
{
    // Unlike a plain memset, SecureZeroMemory is not optimised away before a free.
    if (m_pBatch && m_nBatchFill > 0)
        SecureZeroMemory(m_pBatch, static_cast<size_t>(m_nBatchFill));
    m_nBatchFill = 0;
}

void CWemiDizizoGameBaseSocket::OnClosed(int code)
{
    SetConnectionState(3);
    OnClosedEvent(code);
}

int CWemiDizizoGameBaseSocket::SendHeartbeat()
{
    if (GetMode() == 2)
        return SendPing();
    const uint32_t tick = Now();
    // The tick goes out high byte first: 0x01020304 gives 29, 1, 2, 3, 4.
    const uint8_t record[5] = {29, uint8_t(tick >> 24), uint8_t(tick >> 16), uint8_t(tick >> 8), uint8_t(tick)};
    return Send(record, 5);
}

void CWemiDizizoGameBaseSocket::ReleaseContext()
{
    ReleaseKitContext();
}

void CWemiDizizoGameBaseSocket::MarkSentThisTick(int flag)
{
    if (flag)
        m_nModeFlags |= kSentThisTick;
    else
        m_nModeFlags &= static_cast<uint8_t>(~kSentThisTick);
}

void CWemiDizizoGameBaseSocket::OnConnectEvent(int code)
{
    if (code == 0) {
        m_nOpen = 1;
        Deliver(NET_EVENT_CONNECTED, 0, 0, 0, 0);
        return;
    }
    CloseConnection();
    Deliver(NET_EVENT_CONNECT_FAILED, 0, 0, code, 0);
}

void CWemiDizizoGameBaseSocket::OnClosedEvent(int code)
{
    // Cleared and closed before Deliver, so that the event finds the socket already down.
    m_nOpen = 0;
    CloseConnection();
    Deliver(NET_EVENT_CLOSED, 0, 0, code, 0);
}

void CWemiDizizoGameBaseSocket::OnErrorEvent(int code, int detail)
{
    m_nOpen = 0;
    CloseConnection();
    Deliver(NET_EVENT_ERROR, 0, 0, code, detail);
}

int CWemiDizizoGameBaseSocket::OnControl(const uint8_t* data, int length)
{
    // data[1] is read below, so two bytes are the minimum.
    if (!data || length < 2)
        return -2;
    Deliver(NET_EVENT_CONTROL, 255, 0, 0, data[1] != 0 ? 1 : 0);
    return 0;
}

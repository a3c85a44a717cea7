/*
 * Sends and receives the game connection's records. In mode 2, Send gathers records behind a
 * marker byte, each with a two-byte length, until the batch is full or Flush sends it; in other
 * modes they go out directly. ParseBatch undoes this on receipt, passing each element back through
 * Dispatch, which is how a batch can hold another. Requests pass ReplayIntercept first, so a
 * playing stream takes them instead of the connection.
 */
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/NetEventSink.h"
#include "Client/Net/PacketPlayerLink.h"

#include <cstring>

CGameClientSocket::CGameClientSocket()
{
    m_Ping.clock = nullptr;
    m_Ping.Clear();
}

// Serials run from 1 to 32767 and then start again at 1, so they are never confused with the -1 of
// a failed request. The sum is made in int and cannot overflow.
int16_t CGameClientSocket::NextSerial()
{
    const int next = m_nSerial + 1;
    if (next > 0 && next <= 32767) {
        m_nSerial = static_cast<int16_t>(next);
        return m_nSerial;
    }
    m_nSerial = 1;
    return 1;
}

int CGameClientSocket::Send(const uint8_t* data, int length)
{
    const int state = GetConnectionState();
    // Only an established connection sends. A connection that failed or closed refuses the record
    // (it must not be reported as sent); the first refusal after it was open reports the error.
    if (state != 2) {
        if (IsOpen())
            OnErrorEvent(0, 2);
        return 0;
    }
    if (!data || length < 0)
        return 0;
    if (GetMode() != 2)
        return RawSend(data, length);

    // Makes room first: with 1000 bytes filled, a 30-byte record would need 1032, so the batch
    // goes out. This also keeps the order when the new record is sent alone below. A fill of 1 is
    // only the marker.
    if (m_nBatchFill > 1 && m_nBatchFill + length + 2 > kBatchCapacity && !SendBatch())
        return 0;
    // A record that would not fit an empty batch after its marker goes alone (with the marker
    // counted, so the largest batched record still fits the 1024-byte batch).
    if (1 + length + 2 > kBatchCapacity)
        return RawSend(data, length);
    if (m_nBatchFill == 0)
        StartBatch();
    AppendToBatch(data, length);
    return 1;
}

int CGameClientSocket::Flush()
{
    if (!m_pBatch)
        return 1;
    if (m_nBatchFill == 0)
        StartBatch();
    if (m_nBatchFill == 1)
        return 1;
    return SendBatch();
}

int CGameClientSocket::SendBatch()
{
    if (!RawSend(m_pBatch, m_nBatchFill))
        return 0;
    DropBatch();
    return 1;
}

int CGameClientSocket::StartBatch()
{
    if (!m_pBatch)
        return 0;
    m_pBatch[0] = kBatchMarker;
    m_nBatchFill = 1;
    return 1;
}

int CGameClientSocket::AppendToBatch(const uint8_t* data, int length)
{
    if (!m_pBatch || length < 0 || m_nBatchFill + length + 2 > kBatchCapacity)
        return 0;
    // The length goes high byte first: 300 is stored as 1, 44.
    m_pBatch[m_nBatchFill] = static_cast<uint8_t>(length >> 8);
    m_pBatch[m_nBatchFill + 1] = static_cast<uint8_t>(length);
    if (length > 0)
        std::memcpy(m_pBatch + m_nBatchFill + 2, data, static_cast<size_t>(length));
    m_nBatchFill += length + 2;
    return 1;
}

int CGameClientSocket::Deliver(int eventType, int category, int id, int statusOrCode, intptr_t payload)
{
    return m_pSink ? m_pSink->OnNetworkEvent(eventType, category, id, statusOrCode, payload) : 0;
}

int CGameClientSocket::SendRecord(const uint8_t* data, int length, int sendFlag)
{
    const int result = Send(data, length);
    if (result != 0 && sendFlag)
        MarkSentThisTick(1);
    return result;
}

int CGameClientSocket::SendPingProbe()
{
    const uint32_t value = Now();
    m_Ping.AddProbe(value);
    const uint8_t record[5] = {kPingByte, uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                               uint8_t(value)};
    return SendRecord(record, 5, 1) != 0 ? 0 : -1;
}

int CGameClientSocket::ParsePing(const uint8_t* data, int length)
{
    if (!data || length < 1 || data[0] != kPingByte)
        return 0;
    uint32_t value = 0;
    const int r = vce_binary_pop_i4(data, length, 1, &value);
    if (r < 0)
        return r;
    m_Ping.OnAnswer(value);
    return 0;
}

// Elements before a faulty one have already been dispatched when the error is returned. Errors
// leave the loop by break, so that the depth is counted down again.
int CGameClientSocket::ParseBatch(const uint8_t* data, int length)
{
    if (m_nBatchDepth >= kMaxBatchDepth)
        return -1;
    ++m_nBatchDepth;
    int result = 0;
    int pos = 1;
    while (pos < length) {
        uint16_t element = 0;
        const int r = vce_binary_pop_i2(data, length, pos, &element);
        if (r < 0) {
            result = r;
            break;
        }
        // The element must end within the record; checked before Dispatch gets a pointer to it.
        if (static_cast<int64_t>(pos) + 2 + element > length) {
            result = -2;
            break;
        }
        const int d = Dispatch(data + pos + 2, element);
        if (d < 0) {
            result = d;
            break;
        }
        pos += element + 2;
    }
    --m_nBatchDepth;
    return result;
}

// The 1 makes SendRequest report success, so the caller still gets its serial though nothing went
// to the connection.
int CGameClientSocket::ReplayIntercept(uint16_t serial, uint8_t category, uint8_t id)
{
    IPacketPlayerLink* player = GetPacketPlayer();
    if (!player || !player->IsPacketPlaying())
        return 0;
    player->OnReplaySend(serial, category, id);
    return 1;
}

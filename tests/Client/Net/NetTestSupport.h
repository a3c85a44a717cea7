#pragma once
// Shared doubles of the network tests: a client socket whose kit writes are captured, an event
// sink that logs, and a packet player link that queues intercepted serials.
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Net/PacketPlayerLink.h"
#include "Client/Net/ServerMessageRoute.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class CCapturingClientSocket : public CGameClientSocket
{
public:
    std::vector<Bytes> writes;
    bool refuseWrites = false;

    // A connection in the given state and mode without the network.
    void Pretend(int state, int mode)
    {
        SetConnectionState(state);
        SetModeForTest(mode);
        SetOpen(state == 2 ? 1 : 0);
    }
    void SetOpenFlag(int open) { SetOpen(open); }
    // The whole batch buffer, past its fill too (empty before Init).
    Bytes BatchBytes() const { return m_pBatch ? Bytes(m_pBatch, m_pBatch + kBatchCapacity) : Bytes(); }

protected:
    int RawSend(const uint8_t* data, int length) override
    {
        if (refuseWrites)
            return 0;
        writes.emplace_back(data, data + length);
        return 1;
    }
};

class CFakePlayer : public IPacketPlayerLink
{
public:
    bool playing = false;
    int recorded = 0;
    std::map<int, std::deque<uint16_t>> queue;

    bool IsPacketPlaying() const override { return playing; }
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) override
    {
        queue[category << 8 | id].push_back(serial);
    }
    uint16_t TakePendingRequestSerial(uint8_t category, uint8_t id) override
    {
        auto& q = queue[category << 8 | id];
        if (q.empty())
            return 0;
        const uint16_t s = q.front();
        q.pop_front();
        return s;
    }
    void RecordReceivedPacket(const uint8_t*, int) override { ++recorded; }
    void StopPacketRecording() override {}
    void StepPacketReplay(CWemiDizizoGameBaseSocket&) override {}
};

// Logs every event as text; records of events 4 and 5 go the application's road to a logging
// category handler ("cat/id status serial").
class CLoggingApp : public INetEventSink, public ICategoryHandler
{
public:
    std::vector<std::string> log;
    IPacketPlayerLink* player = nullptr;

    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload),
                                         player, *this);
        log.push_back("event " + std::to_string(type) + " " + std::to_string(category) + " " +
                      std::to_string(status) + " " + std::to_string(static_cast<long long>(payload)));
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        log.push_back("handle " + std::to_string(type) + " " + std::to_string(category) + "/" +
                      std::to_string(id) + " " + std::to_string(status) + " serial " +
                      std::to_string(record->serial));
        last.assign(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 64);
        return result;
    }
    int result = 0;   // what the logging handler answers
    Bytes last;   // the first bytes of the last handled record
};

#pragma once
// A scripted actor world: an own player id, serials handed out in order (or a refusal), and a
// log of the detail requests sent and filed.
#include "Client/Actor/ActorWorld.h"

#include <cstdint>
#include <vector>

struct S_SENT_DETAIL_REQUEST {
    bool objectRequest;
    uint32_t id;
    uint32_t mask;
    uint16_t serial;
};

class CScriptedActorWorld : public IActorWorld {
public:
    CScriptedActorWorld() { m_pPrevious = SetActorWorld(this); }
    ~CScriptedActorWorld() override { SetActorWorld(m_pPrevious); }

    uint32_t OwnPlayerId() const override { return ownId; }
    uint16_t SendDetailRequest(bool objectRequest, uint32_t id, uint32_t mask) override
    {
        const uint16_t serial = refuse ? 0x8001 : nextSerial++;
        sent.push_back({objectRequest, id, mask, serial});
        return serial;
    }
    void FileDetailRequest(uint16_t serial, uint32_t id) override { filed.push_back({serial, id}); }

    uint32_t ownId = 0x7777;
    bool refuse = false;
    uint16_t nextSerial = 10;
    std::vector<S_SENT_DETAIL_REQUEST> sent;
    std::vector<std::pair<uint16_t, uint32_t>> filed;

private:
    IActorWorld* m_pPrevious = nullptr;
};

#pragma once
// The request router on a connected socket for the request-group tests: a request message with
// its argument block goes to the router's group handlers, and what they send lands in the
// capturing socket.
#include "../NetTestSupport.h"
#include "HandlerTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/NetRequestTask.h"

#include <cstdint>

// A router whose socket counts as connected while the test says so (the kit connection itself
// needs a server).
class CConnectedRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return connected ? true : CNetRequestTask::RequireConnection(); }
    bool connected = true;
};

class CRequestGroupTest : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
    }
    void TearDown() override
    {
        pending.Clear();
        CHandlerTest::TearDown();
    }

    // The request id's message from the asker, its reply sub-id and the parameter block.
    void SendBlock(int32_t requestId, const CRequestBlock* block, int32_t reply)
    {
        router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, requestId, kAsker.nClassCode,
                                            kAsker.nId, reply, 1, RequestBlockWord(block)));
    }

    // The serial of a written request (its bytes 2 and 3, high first).
    static uint16_t SerialOf(const Bytes& w) { return static_cast<uint16_t>((w[2] << 8) | w[3]); }

    CConnectedRouter router;
    CCapturingClientSocket socket;
};

#pragma once
// Fixture of the category handler tests: a game state of its own as the actors' world, the
// pending requests, a recording application side, a panel's stand-in (kAsker) that receives
// replies and events, and the handler table the records go through.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Messages/RecordCodec.h"
#include "Client/UI/UIServices.h"
#include "Client/Base/RootTask.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Keeps the system messages the handlers show, each as "<kind> <text>".
class CSystemMessageLines : public IUIServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        shown.push_back(std::to_wstring(kind) + L" " + text);
        return 1;
    }
    std::vector<std::wstring> shown;
};

class CRecordingHost : public IMessageHandlerHost {
public:
    void SetLoginResult(int failed, int code) override { calls.push_back("login " + std::to_string(failed) + " " + std::to_string(code)); }
    void SetAccountValue(int value) override { calls.push_back("account " + std::to_string(value)); }
    void SetInWorld(int on) override { calls.push_back("in-world " + std::to_string(on)); }
    bool HasMessageWindow() override { return messageWindow; }
    void ShowResultText(int code) override { calls.push_back("result " + std::to_string(code)); }

    std::vector<std::string> calls;
    bool messageWindow = true;
};

// Hands the game state's held notices back through a handler table, as the application's
// dispatch does.
class CTableRedelivery : public IDeferredNoticeSink {
public:
    explicit CTableRedelivery(CCategoryHandlerTable& table) : m_Table(table) {}
    int Redeliver(int eventType, int category, int id, int status, void* record) override
    {
        return m_Table.HandleCategory(eventType, category, id, status, static_cast<S_MSG_HEADER*>(record));
    }

private:
    CCategoryHandlerTable& m_Table;
};

class CHandlerTest : public CTaskTreeTest {
protected:
    static constexpr S_TASK_ADDRESS kAsker{kTaskClassPanel, 1};

    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        game = std::make_unique<CGameStateTask>();
        m_pPreviousWorld = SetActorWorld(game.get());
        S_HANDLER_CONTEXT& context = table.GetContext();
        context.pGameState = game.get();
        context.pPending = &pending;
        context.pHost = &host;
        game->GetFeatureStates().m_NoticeQueue.SetSink(&redelivery);
        Attach(g_RootTask, asker);
    }
    void TearDown() override
    {
        asker.received.clear();
        SetActorWorld(m_pPreviousWorld);
        game.reset();
        CTaskTreeTest::TearDown();
    }

    // Decodes the bytes into a record of type R and hands it to the table as the dispatch
    // would: event 4 for a notice or a reply with status 1, else 5.
    template <class R>
    int Receive(const Bytes& bytes, R* out = nullptr)
    {
        R record;
        ConstructRecord(record);
        EXPECT_GE(DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())), 0);
        const int status = R::kFamily == ERecordFamily::Reply ? record.status : 1;
        const int type = status == 1 ? 4 : 5;
        const int result = table.HandleCategory(type, record.category, record.id, status, &record);
        if (out)
            *out = record;
        return result;
    }

    // A reply filed under the serial: kind 3 to the asking task with the sub-id given.
    void File(uint16_t serial, int32_t subId, uint32_t value = 0, TaskPayloadWord p0 = 0)
    {
        pending.AddWithMessage(serial, value, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, subId, p0), 1);
    }

    // The own player: a local player of the given id.
    CLocalPlayer* MakeOwn(uint32_t id = 0x01000001u)
    {
        game->SetOwnPlayerId(id);
        game->FindOrCreateActor(id);
        CActor* actor = game->FindActor(id);
        return actor ? AsLocalPlayer(actor) : nullptr;
    }

    std::unique_ptr<CGameStateTask> game;
    CPendingRequests pending;
    CRecordingHost host;
    CCategoryHandlerTable table;
    CTableRedelivery redelivery{table};
    CRecordingNode asker{kAsker, nullptr, "asker"};

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

// The queued server texts: a stream of framed system texts (130/11) and world texts (130/14),
// and the records around them, goes through the game socket's parser, the dispatch and the chat
// handlers, whose events queue the texts in the notice text task (CNoticeTextTask); its control 0
// then hands every queued text back through the same dispatch, as the program does once its UI
// can show them.
#include "RobustnessFormats.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Net/NoticeTextTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "tools/DataWriters/Messages/LoginServerWriters.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include <memory>
#include <string>

namespace robust {

namespace {

// The socket's sink and the texts' way back, both into one handler table.
class CTextSink : public INetEventSink, public INoticeTextSink {
public:
    explicit CTextSink(CCategoryHandlerTable& table) : m_Table(table) {}
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), nullptr,
                                         m_Table);
        return 0;
    }
    int Redeliver(int type, int category, int id, int status, void* record) override
    {
        ++redelivered;
        return DispatchServerMessage(type, category, id, status, static_cast<S_MSG_HEADER*>(record), nullptr, m_Table);
    }
    int redelivered = 0;

private:
    CCategoryHandlerTable& m_Table;
};

// The game state's held notices go back through the same table.
class CHeldNoticeSink : public IDeferredNoticeSink {
public:
    explicit CHeldNoticeSink(CCategoryHandlerTable& table) : m_Table(table) {}
    int Redeliver(int type, int category, int id, int status, void* record) override
    {
        return DispatchServerMessage(type, category, id, status, static_cast<S_MSG_HEADER*>(record), nullptr, m_Table);
    }

private:
    CCategoryHandlerTable& m_Table;
};

class CTextSocket : public CGameClientSocket {
public:
    void Ready() { SetModeForTest(2); }
};

} // namespace

SFormat NoticeTextFormat()
{
    SFormat f;
    f.name = "notice-texts";
    // Texts short and long (up to the 1025 bytes a record holds), with multi-byte characters, with
    // and without a line code, and a world text between them.
    const std::string accented = "\xC3\xA9t\xC3\xA9 ";
    std::string longText;
    while (longText.size() < 1020)
        longText += accented;
    longText += "abcde";
    const std::vector<std::vector<Bytes>> streams = {
        {tools::WriteSystemChat("The gates close at dusk.", true, 5), tools::WriteWorldChat("world")},
        {tools::WriteSystemChat("second", false, 0)},
        {tools::WriteWorldChat(longText.substr(0, 1024))},
        {tools::WriteSystemChat(longText, true, 1), tools::WriteWorldChat(longText.substr(0, 600))},
        {tools::WriteWorldChat("w"), tools::WriteSystemChat("s", true, 255), tools::WriteServerTextNotice("note")},
    };
    for (const std::vector<Bytes>& stream : streams) {
        Bytes bytes;
        std::vector<SField> fields;
        for (const Bytes& record : stream) {
            const uint32_t at = static_cast<uint32_t>(bytes.size());
            // The length field, the record's category and id, and its text's count.
            for (const SField& field : {SField{at, 2, true}, SField{at + 2, 1, false}, SField{at + 3, 1, false},
                                        SField{at + 4, 1, false}, SField{at + 4, 4, true}, SField{at + 5, 2, true}})
                if (field.offset + field.width <= at + 2 + record.size())
                    fields.push_back(field);
            const Bytes framed = tools::FrameRecord(record);
            bytes.insert(bytes.end(), framed.begin(), framed.end());
        }
        f.seeds.push_back({std::move(bytes), fields, 0});
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CCategoryHandlerTable table;
        CPendingRequests pending;
        auto game = std::make_unique<CGameStateTask>();
        S_HANDLER_CONTEXT& context = table.GetContext();
        context.pGameState = game.get();
        context.pPending = &pending;
        CTextSink sink(table);
        CHeldNoticeSink held(table);
        game->GetFeatureStates().m_NoticeQueue.SetSink(&held);
        CNoticeTextTask texts;
        texts.SetSink(&sink);
        // The texts task listens from the tree, as the game state leaves it once the game starts.
        texts.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        g_RootTask.AddChild(&texts);
        S_TASK_MESSAGE start(kTaskNoticeText, TASK_KIND_NONE, 0);
        static_cast<CTaskNode&>(texts).HandleMessage(start);
        game->SetOwnPlayerId(0x01000001u);
        game->FindOrCreateActor(0x01000001u);

        CTextSocket socket;
        socket.SetEventSink(&sink);
        socket.Ready();
        ForEachLength16Record(p, n, [&](const uint8_t* record, size_t length) {
            socket.OnData(record, static_cast<int>(length));
        });
        const size_t queued = texts.GetQueue().size();
        S_TASK_MESSAGE control(kTaskNoticeText, TASK_KIND_DATA, 0);
        SendTaskMessage(control);
        if (!texts.GetQueue().empty()) {
            result.ok = false;
            result.problem = "control 0 left texts in the queue";
        }
        texts.Unsubscribe();
        g_RootTask.RemoveChild(&texts);
        game->ClearGameState();
        game.reset();
        result.accepted = queued > 0 && sink.redelivered == static_cast<int>(queued);
    };
    return f;
}

} // namespace robust

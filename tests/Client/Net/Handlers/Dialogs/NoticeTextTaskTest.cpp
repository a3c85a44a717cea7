// The queued notice texts: attached to the game state by its first kind-0 message, they copy the
// system and world texts that arrive, hand them back through the dispatch as notices 130/11 and
// 130/14 on control 0, and are detached again when the game state is cleared.
#include "Client/Net/Handlers/Social/ChatHandlers.h"
#include "Client/Net/NoticeTextTask.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

struct S_REDELIVERED {
    int category;
    int id;
    int status;
    int eventType;
    std::string text;
    int lineCode;
};

// Records what comes back and hands it on through the handler table, as the application does.
class CRecordingTextSink : public INoticeTextSink {
public:
    explicit CRecordingTextSink(CCategoryHandlerTable& table) : m_Table(table) {}
    int Redeliver(int eventType, int category, int id, int status, void* record) override
    {
        auto* header = static_cast<S_MSG_HEADER*>(record);
        S_REDELIVERED r = {category, id, status, eventType, "", -1};
        if (id == 11) {
            const auto* notice = static_cast<const S_NTF_130_11*>(record);
            r.text.assign(notice->text.text, static_cast<size_t>(notice->text.length));
            r.lineCode = notice->lineCode;
            EXPECT_EQ(0, notice->text.text[notice->text.length]);
        } else {
            const auto* notice = static_cast<const S_NTF_130_14*>(record);
            r.text.assign(notice->text.text, static_cast<size_t>(notice->text.length));
            EXPECT_EQ(0, notice->text.text[notice->text.length]);
        }
        received.push_back(r);
        return m_Table.HandleCategory(eventType, category, id, status, header);
    }
    std::vector<S_REDELIVERED> received;

private:
    CCategoryHandlerTable& m_Table;
};

class NoticeTexts : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        Attach(g_RootTask, *game);
        texts = std::make_unique<CNoticeTextTask>();
        texts->SetSink(&sink);
        game->SetNoticeTextTask(texts.get());
    }
    void TearDown() override
    {
        game->ClearGameState();
        texts.reset();
        CHandlerTest::TearDown();
    }

    void StartGameState() { static_cast<CTaskNode&>(*game).HandleMessage(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_NONE, 0)); }
    void Control0()
    {
        S_TASK_MESSAGE control(kTaskNoticeText, TASK_KIND_DATA, 0);
        SendTaskMessage(control);
    }

    std::unique_ptr<CNoticeTextTask> texts;
    CRecordingTextSink sink{table};
};

TEST_F(NoticeTexts, TheFirstKindZeroMessageAttachesAndSubscribesOnce)
{
    EXPECT_EQ(nullptr, texts->GetParent());
    StartGameState();
    EXPECT_EQ(game.get(), texts->GetParent());
    EXPECT_TRUE(texts->IsSubscribed());
    EXPECT_TRUE(texts->HasFlags(TASK_FLAG_KEPT));
    StartGameState();
    static_cast<CTaskNode&>(*texts).HandleMessage(S_TASK_MESSAGE(kTaskNoticeText, TASK_KIND_NONE, 0));
    EXPECT_EQ(1, g_EventBus.CountSubscriptions(kEventChatSystemLine));
    EXPECT_EQ(1, g_EventBus.CountSubscriptions(kEventChatWorldLine));
}

// Two system texts and a world text come back in order as 130/11, 130/11 and 130/14, through
// the handlers again, and the queue is empty.
TEST_F(NoticeTexts, ControlZeroHandsTheQueuedTextsBackInOrder)
{
    StartGameState();
    Receive<S_NTF_130_11>(tools::WriteSystemChat("first", true, 5));
    Receive<S_NTF_130_14>(tools::WriteWorldChat("world"));
    Receive<S_NTF_130_11>(tools::WriteSystemChat("second", false, 0));
    ASSERT_EQ(3u, texts->GetQueue().size());
    g_EventBus.Subscribe(kEventChatSystemLine, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 814), 1);
    g_EventBus.Subscribe(kEventChatWorldLine, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 816), 1);
    Control0();
    ASSERT_EQ(3u, sink.received.size());
    const S_REDELIVERED expected[] = {{130, 11, 1, 4, "first", 5}, {130, 14, 1, 4, "world", -1},
                                      {130, 11, 1, 4, "second", 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].category, sink.received[i].category);
        EXPECT_EQ(expected[i].id, sink.received[i].id);
        EXPECT_EQ(expected[i].status, sink.received[i].status);
        EXPECT_EQ(expected[i].eventType, sink.received[i].eventType);
        EXPECT_EQ(expected[i].text, sink.received[i].text);
        EXPECT_EQ(expected[i].lineCode, sink.received[i].lineCode);
    }
    // The handlers took them as received notices: the line holds the last, and the events fired
    // again without queueing them a second time.
    EXPECT_EQ(std::wstring(L"second"), table.GetChatLine().text);
    EXPECT_EQ(std::wstring(L"System"), table.GetChatLine().senderName.text);
    EXPECT_EQ(3u, asker.received.size());
    EXPECT_TRUE(texts->GetQueue().empty());
    EXPECT_TRUE(texts->HasFlags(TASK_FLAG_BLOCKED));
}

TEST_F(NoticeTexts, ControlZeroOnAnEmptyQueueOnlyBlocks)
{
    StartGameState();
    Control0();
    EXPECT_TRUE(sink.received.empty());
    EXPECT_TRUE(texts->HasFlags(TASK_FLAG_BLOCKED));
    Receive<S_NTF_130_14>(tools::WriteWorldChat("late"));
    EXPECT_TRUE(texts->GetQueue().empty());
}

// The event carries the address of the parser's record, which lives only during the call: the
// queue keeps a copy of its own.
TEST_F(NoticeTexts, TheQueueCopiesTheTextDuringTheEvent)
{
    StartGameState();
    S_NTF_130_11 notice;
    ConstructRecord(notice);
    std::strcpy(notice.text.text, "copied");
    notice.text.length = 6;
    table.HandleCategory(4, 130, 11, 1, &notice);
    std::memset(notice.text.text, 'Z', 10);
    ASSERT_EQ(1u, texts->GetQueue().size());
    EXPECT_EQ(std::string("copied"), texts->GetQueue().front().szText);
}

// A queued text of 1026 bytes is cut to the record's 1025 before a character it would split.
TEST_F(NoticeTexts, ARedeliveredTextIsCutWithoutSplittingACharacter)
{
    StartGameState();
    std::string text(1023, 'a');
    text += "\xE6\xB8\xAF";   // bytes 1023 to 1025: the last one past the record's 1025
    texts->Append(CNoticeTextTask::kWorldText, 0, text.c_str());
    texts->Append(CNoticeTextTask::kSystemText, 3, std::string(1026, 'b').c_str());
    Control0();
    ASSERT_EQ(2u, sink.received.size());
    EXPECT_EQ(std::string(1023, 'a'), sink.received[0].text);
    EXPECT_EQ(std::string(1025, 'b'), sink.received[1].text);
}

TEST_F(NoticeTexts, ClearingTheGameStateDetachesAndUnblocksForTheNextStart)
{
    StartGameState();
    Control0();
    game->ClearGameState();
    EXPECT_EQ(nullptr, texts->GetParent());
    EXPECT_FALSE(texts->HasFlags(TASK_FLAG_BLOCKED));
    StartGameState();
    EXPECT_EQ(game.get(), texts->GetParent());
    Receive<S_NTF_130_14>(tools::WriteWorldChat("again"));
    EXPECT_EQ(1u, texts->GetQueue().size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE

// The replies of category 16 and 17 and the notices of category 142 through the handler table:
// what each leaves in the category-16 state and the chat line, what it fires and what the asking
// task receives.
#include "Client/Net/Handlers/Dialogs/Category16Handler.h"
#include "Client/Net/Messages/Category142.h"
#include "Client/Net/Messages/Category16.h"
#include "Client/Net/Messages/Category17.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "tools/DataWriters/Messages/Category16MessageWriters.h"

#include <cwchar>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Sends the replies and notices of three related categories through the handler table and checks
// the stored state, the chat line, the events and the result given to the asker. Reply tests file
// a serial first, because without a pending entry the state stays as it was. State() reaches the
// live state inside the game, so tests clear or preset it before a reply, and Delivered() then
// reads the latest result.
constexpr int32_t kReplySubId = 61;

class Category16Handlers : public CHandlerTest {
protected:
    CCategory16State& State() { return game->GetFeatureStates().m_Category16; }

    // The result the asking task received, or -1 when it received nothing.
    int32_t Delivered()
    {
        if (asker.received.empty())
            return -1;
        return static_cast<int32_t>(asker.received.back().anParam[kPendingResultParam]);
    }
};

struct S_REPLY1_CASE {
    const char* what;
    int16_t status;
    int32_t value1;
    int32_t valueA;
    int32_t valueB;
    int32_t refusal;
    const wchar_t* text;
};

// Values A and B change only for value1 2 and 4; the text with every status-1 reply; a refusal
// keeps its status.
TEST_F(Category16Handlers, ValuesReplyChangesTheStateByItsValueAndStatus)
{
    // A cleared state has value A at 0, value B at 1 and the refusal status at 1, so those numbers
    // mean "unchanged" in the rows. The refused row carries value1 2, which would store 20 and 30
    // with status 1; status 7 prevents that and is itself kept.
    const S_REPLY1_CASE cases[] = {
        {"value1 3", 1, 3, 0, 1, 1, L"note"},
        {"value1 2", 1, 2, 20, 30, 1, L"note"},
        {"value1 4", 1, 4, 20, 30, 1, L"note"},
        {"refused", 7, 2, 0, 1, 7, L""},
    };
    for (const S_REPLY1_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        State().Clear();
        asker.received.clear();
        File(11, kReplySubId);
        EXPECT_EQ(1, Receive<S_RES_16_1>(tools::WriteCategory16ValuesReply(11, c.status, c.value1, 20, 30, "note")));
        EXPECT_EQ(c.valueA, State().m_nValueA);
        EXPECT_EQ(c.valueB, State().m_nValueB);
        EXPECT_EQ(c.refusal, State().m_nLastRefusalStatus);
        EXPECT_EQ(std::wstring(c.text), State().m_szText);
        EXPECT_EQ(c.status, Delivered());
    }
}

TEST_F(Category16Handlers, AShorterTextLeavesNoTraceOfTheLongerOne)
{
    File(1, kReplySubId);
    Receive<S_RES_16_1>(tools::WriteCategory16ValuesReply(1, 1, 0, 0, 0, std::string(300, 'L')));
    File(2, kReplySubId);
    Receive<S_RES_16_1>(tools::WriteCategory16ValuesReply(2, 1, 0, 0, 0, "ab"));
    EXPECT_EQ(std::wstring(L"ab"), State().m_szText);
    // The loop includes kTextUnits itself, the terminator's place behind the last text unit.
    // Ending the text at index 2 would not be enough: the L's left by the first reply must be
    // overwritten with zeros too.
    for (int i = 2; i <= CCategory16State::kTextUnits; ++i)
        ASSERT_EQ(0, State().m_szText[i]) << i;
}

struct S_REPLY2_CASE {
    int16_t status;
    int32_t flagA;
    int32_t flagB;
};

TEST_F(Category16Handlers, SecondReplyClearsFlagAOrSetsFlagBUnlessItsRefusalIsQuiet)
{
    // Status 1 clears flag A. The refusals 5200 and 5202 are the quiet ones and touch neither
    // flag, while 4 sets flag B and leaves A. The asker receives the status in all four cases.
    const S_REPLY2_CASE cases[] = {{1, 0, 0}, {5200, 1, 0}, {5202, 1, 0}, {4, 1, 1}};
    for (const S_REPLY2_CASE& c : cases) {
        SCOPED_TRACE(c.status);
        State().Clear();
        // Flag A is 1 before the reply, so that clearing it can be seen.
        State().m_nFlagA = 1;
        asker.received.clear();
        File(12, kReplySubId);
        EXPECT_EQ(1, Receive<S_RES_16_2>(tools::WriteCategory16StatusReply(2, 12, c.status)));
        EXPECT_EQ(c.flagA, State().m_nFlagA);
        EXPECT_EQ(c.flagB, State().m_nFlagB);
        EXPECT_EQ(c.status, Delivered());
    }
}

TEST_F(Category16Handlers, ThirdAndFourthRepliesKeepTheRefusalAndTheValue)
{
    File(3, kReplySubId);
    Receive<S_RES_16_3>(tools::WriteCategory16StatusReply(3, 3, 9));
    EXPECT_EQ(9, State().m_nLastRefusalStatus);
    File(4, kReplySubId);
    Receive<S_RES_16_4>(tools::WriteCategory16ValueReply(4, 1, 77));
    EXPECT_EQ(77, State().m_nValueA);
    // Delivered() reads the last message, so this 1 is the status of the fourth reply and not the
    // 9 of the third.
    EXPECT_EQ(1, Delivered());
}

// A reply nobody waits for changes no state and delivers nothing.
TEST_F(Category16Handlers, ReplyWithoutAPendingRequestChangesNoState)
{
    // With a pending entry, status 1 and value1 2 would store 5 and 6. The reply still returns 1,
    // so it counts as handled although it changes nothing; the 1 expected in value B below is its
    // starting value.
    EXPECT_EQ(1, Receive<S_RES_16_1>(tools::WriteCategory16ValuesReply(40, 1, 2, 5, 6, "x")));
    EXPECT_EQ(1, Receive<S_RES_16_2>(tools::WriteCategory16StatusReply(2, 41, 4)));
    EXPECT_EQ(0, State().m_nValueA);
    EXPECT_EQ(1, State().m_nValueB);
    EXPECT_EQ(0, State().m_nFlagB);
    EXPECT_EQ(0, State().m_szText[0]);
    EXPECT_TRUE(asker.received.empty());
}

TEST_F(Category16Handlers, NamedMessageFillsTheChatLineAndFiresItsEvent)
{
    g_EventBus.Subscribe(kEventNamedMessage, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 902), 1);
    S_CHAT_LINE& line = table.GetContext().chatLine;
    // The notice carries a name but no sender id, so the 55 set here must still be in the line
    // afterwards.
    line.senderId = 55;
    EXPECT_EQ(1, Receive<S_NTF_142_5>(tools::WriteNamedMessageNotice("Harbour watch", "Gates close at dusk.")));
    EXPECT_EQ(2, line.kind);
    EXPECT_EQ(55, line.senderId);
    EXPECT_EQ(std::wstring(L"Gates close at dusk."), line.text);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(902, asker.received[0].nSubId);
}

// The name keeps nine units and is always terminated, the count 0; the text 128 units.
TEST_F(Category16Handlers, NamedMessageCutsItsNameAndText)
{
    S_CHAT_LINE& line = table.GetContext().chatLine;
    // The name is filled with marks and the count set to 5, so a missing terminator or an
    // untouched count would show. Of 64 letters nine remain, and of the 300 in the text 128.
    std::fill(std::begin(line.senderName.text), std::end(line.senderName.text), L'#');
    line.senderName.firstCount = 5;
    Receive<S_NTF_142_5>(tools::WriteNamedMessageNotice(std::string(64, 'n'), std::string(300, 't')));
    EXPECT_EQ(std::wstring(9, L'n'), line.senderName.text);
    EXPECT_EQ(0, line.senderName.firstCount);
    EXPECT_EQ(128u, std::wcslen(line.text));
}

TEST_F(Category16Handlers, PlainMessageChangesNothingButFiresItsEvent)
{
    g_EventBus.Subscribe(kEventPlainMessage, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 903), 1);
    S_CHAT_LINE& line = table.GetContext().chatLine;
    // The line is given a kind and a text beforehand, so that a handler storing the notice's own
    // text would be noticed.
    line.kind = 6;
    line.SetText("kept", 4);
    EXPECT_EQ(1, Receive<S_NTF_142_6>(tools::WritePlainMessageNotice("dropped")));
    EXPECT_EQ(6, line.kind);
    EXPECT_EQ(std::wstring(L"kept"), line.text);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(903, asker.received[0].nSubId);
}

TEST_F(Category16Handlers, Category17ReplyCompletesWithItsStatus)
{
    File(21, kReplySubId);
    EXPECT_EQ(1, Receive<S_RES_17_1>(tools::WriteCategory17Reply(21, 3)));
    EXPECT_EQ(3, Delivered());
    // The completed request must also be gone from the list, or serial 21 would still look as if
    // it were waiting.
    EXPECT_EQ(nullptr, pending.Find(21));
}

} // namespace

}  // namespace CALYXO_TEST_FILE

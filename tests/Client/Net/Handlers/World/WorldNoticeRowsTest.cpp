// Rows of the category-129 handler: the mode notice's delayed event, the title flags that reach
// the actor panel's actor only, and the relation notice on kind-3 characters.
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Actor/MobileActor/ActionController.h"
#include "Client/Base/EventIds.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using tools::CProtocolRecordWriter;

namespace {

// The game-state task's place: copies the text notice 129/71 points to while the message is
// delivered, as only then does the text exist.
class CTextReceiver : public CTaskNode {
public:
    CTextReceiver() : CTaskNode(kTaskGameState.nClassCode, kTaskGameState.nId) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        codes.push_back(static_cast<int32_t>(msg.anParam[0]));
        if (msg.anParam[1] != 0)
            text = reinterpret_cast<const wchar_t*>(msg.anParam[1]);
        return 1;
    }
    std::vector<int32_t> codes;
    std::wstring text;
};

class WorldNoticeRows : public CHandlerTest {
protected:
    void TearDown() override
    {
        g_EventBus.Clear();
        g_SceneEventTask.ResetEvents();
        CHandlerTest::TearDown();
    }
};

} // namespace

// Modes 1 to 5 other than 4 schedule the delayed mode event; mode 4 fires its own at once; modes
// outside 1..5 schedule nothing.
TEST_F(WorldNoticeRows, ModeNoticeSchedulesTheDelayedEventForModesOneToFiveButFour)
{
    MakeOwn();
    const struct {
        uint8_t mode;
        size_t scheduled;
    } cases[] = {{1, 1}, {5, 1}, {4, 0}, {0, 0}, {6, 0}};
    for (const auto& c : cases) {
        g_SceneEventTask.ResetEvents();
        Receive<S_NTF_129_35>(CProtocolRecordWriter::Notice(129, 35).I32(1).U8(c.mode).U8(2).Record());
        EXPECT_EQ(c.scheduled, g_SceneEventTask.GetEventCount()) << int(c.mode);
    }
}

TEST_F(WorldNoticeRows, TitleFlagsTellThePanelOnlyAboutItsActor)
{
    constexpr uint32_t kPlayer = 0x01000030u;
    constexpr uint32_t kCreature = 0x82000030u;
    MakeOwn();
    game->FindOrCreateActor(kPlayer);
    game->FindOrCreateActor(kCreature);
    g_EventBus.Subscribe(kEventOwnTitleChanged, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 744), 1);
    auto notice = [](uint32_t id, uint32_t flags) {
        return CProtocolRecordWriter::Notice(129, 37).I32(static_cast<int32_t>(id)).I16(static_cast<int16_t>(flags)).Record();
    };
    // No panel actor yet: the flags are kept, nobody is told.
    EXPECT_EQ(1, Receive<S_NTF_129_37>(notice(kPlayer, 0x3)));
    EXPECT_EQ(0x3u, game->FindActorCharacter(kPlayer)->m_nTitleFlags);
    EXPECT_TRUE(asker.received.empty());
    game->m_nActorPanelId = static_cast<int32_t>(kPlayer);
    Receive<S_NTF_129_37>(notice(kPlayer, 0x4));
    EXPECT_EQ(1u, asker.received.size());
    // Bit 4 keeps it quiet; a character that is not a player changes nothing.
    Receive<S_NTF_129_37>(notice(kPlayer, 0x10));
    EXPECT_EQ(1u, asker.received.size());
    game->m_nActorPanelId = static_cast<int32_t>(kCreature);
    EXPECT_EQ(1, Receive<S_NTF_129_37>(notice(kCreature, 0x4)));
    EXPECT_EQ(1u, asker.received.size());
}

TEST_F(WorldNoticeRows, RelationNoticeKeepsTheValueOfKindThreeCharacters)
{
    constexpr uint32_t kCreature = 0x82000031u;
    MakeOwn();
    CActor* actor = game->FindOrCreateActor(kCreature);
    ASSERT_NE(nullptr, actor);
    ASSERT_NE(nullptr, AsCharacterKind3(actor));
    Receive<S_NTF_129_54>(CProtocolRecordWriter::Notice(129, 54).I32(static_cast<int32_t>(kCreature)).U8(2).U8(7).Record());
    EXPECT_EQ(2, actor->m_nRelation);
    EXPECT_EQ(7, AsCharacterKind3(actor)->m_nKind3Value);
}

// The text notice's message carries the address of a text that lives only during the handler:
// it is delivered at once, so the receiver reads the text before the handler returns.
TEST_F(WorldNoticeRows, TextNoticeIsDeliveredWhileItsTextExists)
{
    CTextReceiver receiver;
    Attach(g_RootTask, receiver);
    EXPECT_EQ(1, Receive<S_NTF_129_71>(CProtocolRecordWriter::Notice(129, 71).Text("Gate opens").Record()));
    ASSERT_EQ(std::vector<int32_t>({96001}), receiver.codes);
    EXPECT_EQ(L"Gate opens", receiver.text);
}

// The reset notice brings a character back with the revive fade of its motions: the fade-out
// phase of 0.4 seconds starts beside the reset state word.
TEST_F(WorldNoticeRows, ResetNoticeStartsTheReviveFade)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(own, nullptr);
    own->m_nStateWord = 0x4100u;
    Receive<S_NTF_129_74>(CProtocolRecordWriter::Notice(129, 74).I32(static_cast<int32_t>(own->GetId())).U8(0).Record());
    EXPECT_EQ(0x1A00u, own->m_nStateWord);
    auto* controller = dynamic_cast<CActionController*>(own->GetActionController());
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(0u, controller->GetStateFlags() & CActionController::kReviving);
    EXPECT_EQ(0, controller->GetFadePhase());
    EXPECT_FLOAT_EQ(0.4f, controller->GetTimer());
}

}  // namespace CALYXO_TEST_FILE

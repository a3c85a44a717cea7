// Request 3079 sends request 2/2 from the character of the creation preview: the name, the body
// and every look field of the made character, its birth date and the creation option, compared
// with the bytes the writers lay out for the same character.
#include "RequestGroupTestSupport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"
#include "tools/DataWriters/Messages/CharacterRequestWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

// Checks that a creation request given to the request router turns the preview character into the
// bytes of one socket message. The preview host names the actor to read and the creation choice,
// and the fixture installs it together with the global game state as the actor world. Each test
// sets the host, clears the recorded writes and then calls SendCreate.
constexpr uint32_t kMakeActor = 3;
constexpr int32_t kCreateRequest = 3079;

class CPreviewHost : public IRequestGroupHost {
public:
    uint32_t GetPreviewCharacterId() override { return id; }
    int32_t GetCreationChoice() override { return choice; }
    uint32_t id = 0;
    int32_t choice = 0;
};

class CharacterCreateRequest : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        m_pWorld = SetActorWorld(&g_GameStateTask);
        m_pHost = SetRequestGroupHost(&host);
    }
    void TearDown() override
    {
        // The game state outlives the test, so the made character has to be removed; otherwise the
        // test without a preview character could find actor 3 and send a message.
        g_GameStateTask.RemoveActor(kMakeActor);
        SetRequestGroupHost(m_pHost);
        SetActorWorld(m_pWorld);
        CRequestGroupTest::TearDown();
    }
    void SendCreate()
    {
        router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kCreateRequest, kAsker.nClassCode,
                                            kAsker.nId, TASK_KIND_DATA, 14));
    }

    CPreviewHost host;

private:
    IActorWorld* m_pWorld = nullptr;
    IRequestGroupHost* m_pHost = nullptr;
};

TEST_F(CharacterCreateRequest, AMadeCharactersRequestCarriesItsNameBodyEveryLookFieldAndBirthDate)
{
    CPlayerCharacter* made = g_GameStateTask.FindOrCreatePlayerCharacter(kMakeActor);
    ASSERT_NE(nullptr, made);
    made->m_Name.Set(L"Mora", L"Tisk");
    S_APPEARANCE& look = made->m_Base;
    look.nSexCode = 2;
    look.nBodyType = 3;
    look.nShapeWeight = 64;
    look.nHeightSlider = 71;
    look.aEquipment[9] = {17, 11};
    look.aEquipment[8] = {6, 9};
    look.aEquipment[10].nValue = 7;
    look.nLookByteA = 5;    // part 8B
    look.nLookByteB = 13;   // tone
    look.nLookFlag = 4;     // voice
    look.nBirthMonth = 2;
    look.nBirthDay = 28;
    host.id = kMakeActor;
    host.choice = 1;
    socket.writes.clear();
    SendCreate();
    ASSERT_EQ(1u, socket.writes.size());

    tools::NewCharacterRequest expected;
    // The serial is given out while sending, so it is read back from the sent bytes. The other
    // fields are compared with values set here.
    expected.serial = SerialOf(socket.writes[0]);
    expected.nameFirst = "Mora";
    expected.nameSecond = "Tisk";
    expected.sex = 2;
    expected.lookWord = 64;
    expected.value23 = 71;
    // The look numbers follow their own order: look3 and look4 are the birth month and day, look5
    // the look flag 4, look6 look byte A with 5, and look7 look byte B with 13.
    expected.look3 = 2;
    expected.look4 = 28;
    expected.equip9Id = 17;
    expected.equip9Value = 11;
    expected.equip8Value = 9;
    expected.equip8Id = 6;
    expected.look5 = 4;
    expected.look6 = 5;
    expected.equip10Value = 7;
    expected.bodyType = 3;
    expected.look7 = 13;
    // The host's choice 1 is expected as option 2, so it does not go out unchanged.
    expected.option = 2;
    EXPECT_EQ(tools::WriteNewCharacterRequest(expected), socket.writes[0]);
}

TEST_F(CharacterCreateRequest, WithoutThePreviewCharacterNothingIsSent)
{
    // The host names actor 3, but no such actor was made. The id alone must not lead to a message.
    host.id = kMakeActor;
    socket.writes.clear();
    SendCreate();
    EXPECT_TRUE(socket.writes.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE

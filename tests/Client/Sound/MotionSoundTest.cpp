// The actors' motion sounds on the real sound library, through the program's sound world and the
// actor task's models: a player model names a sound for a motion from the style table, a
// creature's single-skin model a sound and a delay from its weapon row; effect command 64's stop
// takes the sound registered under the key before the motion sound starts again.
#include "SoundFixture.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Models/ActorModelKinds.h"
#include "Client/App/Services/GameSoundWorld.h"
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace CALYXO_TEST_FILE {

using namespace soundmgr_test;

namespace {

constexpr uint32_t kCreature = 9;
constexpr int32_t kWeapon = 61;
// Motions of the style table: one names sound kActorBase + 1 for style 1 of gender 0, one names
// sound 0 and one a negative sound. Motion kActorBase + 5 is also a sound id, the one effect
// command 63 plays under that key; its row names kActorBase + 6.
constexpr int32_t kNamed = 4;
constexpr int32_t kZero = 5;
constexpr int32_t kNegative = 6;
constexpr int32_t kKeyedSound = static_cast<int32_t>(kActorBase) + 5;
// The creature's weapon row: selector 1 (columns 18, 19) names sound kActorBase + 2 after 30
// frames, selector 2 (columns 20, 21) sound kActorBase + 3 with no delay.
constexpr int32_t kDelayFrames = 30;

// The program's sound world, with the camera and the actor positions of the fixture's world; the
// motion sounds are the world's own answer from the actor task's models.
class CMotionSoundWorld : public CGameSoundWorld {
public:
    explicit CMotionSoundWorld(CFakeWorld& place) : m_Place(place) {}
    int GetCameraIndex() override { return m_Place.GetCameraIndex(); }
    bool GetCamera(int index, S_VECTOR4& eye, S_VECTOR4& target) override { return m_Place.GetCamera(index, eye, target); }
    bool FindActorPosition(uint32_t id, S_VECTOR4& position) override { return m_Place.FindActorPosition(id, position); }
    uint32_t GetOwnPlayerId() override { return m_Place.GetOwnPlayerId(); }
    uint32_t GetReplayPlayerId() override { return m_Place.GetReplayPlayerId(); }

private:
    CFakeWorld& m_Place;
};

// The characters the models belong to.
class CCharacters : public IActorWorld {
public:
    CCharacters() { m_pPrevious = SetActorWorld(this); }
    ~CCharacters() override { SetActorWorld(m_pPrevious); }
    CActor* FindWorldActor(int32_t id) const override
    {
        for (CActor* actor : actors)
            if (actor->GetId() == id)
                return actor;
        return nullptr;
    }
    std::vector<CActor*> actors;

private:
    IActorWorld* m_pPrevious = nullptr;
};

class MotionSoundTest : public SoundManagerTest {
protected:
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        LoadTables();
        m_Player.m_Base.nLookSource = 0;
        m_Player.m_Base.nLookFlag = 1;   // style 1
        m_Creature.m_Base.nLookSource = 3;
        m_Creature.m_Base.aEquipment[4] = {static_cast<uint32_t>(kWeapon), 0};
        m_Characters.actors = {&m_Player, &m_Creature};
        ASSERT_TRUE(g_ActorTask.InsertModel(CreateCharacterModelOfType(m_Player.GetId(), 0, false)));
        CActorModel* creature = CreateCharacterModelOfType(m_Creature.GetId(), 3, false);
        ASSERT_NE(nullptr, creature);
        creature->Setup(m_Creature, 2048, 100, nullptr, 0, 100);
        ASSERT_TRUE(g_ActorTask.InsertModel(creature));
        m_World.m_Actors[kCreature] = {-200, 0, 300, 1};
        m_pFakeWorld = InstallSoundWorld(&m_SoundWorld);
        g_DelayedMessageTask.OnDestroy();
    }
    void TearDown() override
    {
        g_DelayedMessageTask.OnDestroy();
        InstallSoundWorld(m_pFakeWorld);
        m_Characters.actors.clear();
        g_ActorTask.ReleaseAllModels();
        g_DataTableRegistry.Unload();
        SoundManagerTest::TearDown();
    }
    static void LoadTables()
    {
        std::string error;
        auto table = [&](const std::vector<std::pair<int32_t, std::vector<int32_t>>>& rows) {
            tools::DataTableSpec layout;
            for (const auto& row : rows) {
                std::vector<tools::DataCell> cells;
                for (int32_t v : row.second)
                    cells.push_back(tools::DataCell::MakeInt(v));
                layout.rows.push_back({{row.first}, cells});
            }
            std::vector<uint8_t> image;
            EXPECT_TRUE(tools::WriteDataTable(layout, image, error)) << error;
            return image;
        };
        auto styles = [](int32_t sound) {
            std::vector<int32_t> columns(16, 0);
            columns[0] = sound;   // style 1, gender 0
            return columns;
        };
        std::vector<int32_t> weapon(24, 0);
        weapon[18] = static_cast<int32_t>(kActorBase) + 2;
        weapon[19] = kDelayFrames;
        weapon[20] = static_cast<int32_t>(kActorBase) + 3;
        std::vector<uint8_t> master;
        ASSERT_TRUE(tools::WriteMasterTable(
            {{kStyleParamTable, table({{kNamed, styles(static_cast<int32_t>(kActorBase) + 1)},
                                       {kZero, styles(0)},
                                       {kNegative, styles(-3)},
                                       {kKeyedSound, styles(static_cast<int32_t>(kActorBase) + 6)}})},
             {kSkinWeaponTable, table({{kWeapon, weapon}})}},
            master, error))
            << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }
    // The sound ids registered for an actor.
    std::vector<uint32_t> Registered(uint32_t actor) const
    {
        std::vector<uint32_t> ids;
        const auto it = m_pManager->GetActorSounds().find(actor);
        if (it != m_pManager->GetActorSounds().end())
            for (const auto& entry : it->second)
                ids.push_back(entry.first);
        return ids;
    }

    CCharacters m_Characters;
    CPlayerCharacter m_Player{static_cast<int32_t>(kOtherActor)};
    CCharacterKind3 m_Creature{static_cast<int32_t>(kCreature)};
    CMotionSoundWorld m_SoundWorld{m_World};
    ISoundWorld* m_pFakeWorld = nullptr;
};

TEST_F(MotionSoundTest, AMotionWhoseRowNamesASoundPlaysItAtTheActorAndNoSoundOrNoModelPlaysNothing)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    struct S_CASE {
        const char* what;
        uint32_t actor;
        int32_t motion;
        int answer;
        std::vector<uint32_t> registered;
    };
    const S_CASE cases[] = {
        {"the style column names a sound", kOtherActor, kNamed, 1, {kActorBase + 1}},
        {"a creature's motion without a delay", kCreature, 2, 1, {kActorBase + 3}},
        {"sound 0", kOtherActor, kZero, 0, {}},
        {"a negative sound", kOtherActor, kNegative, 0, {}},
        {"a motion without a row", kOtherActor, 40, 0, {}},
        {"an actor without a model", kOwnActor, kNamed, 0, {}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, m_pManager->PlayActorMotionSound(static_cast<uint32_t>(c.motion), c.actor));
        EXPECT_EQ(c.registered, Registered(c.actor));
        for (uint32_t id : c.registered)
            EXPECT_NE(nullptr, m_pManager->GetActorSounds().at(c.actor).at(id).pPlay);
        EXPECT_EQ(0u, g_DelayedMessageTask.GetPendingCount()) << "nothing is scheduled";
        m_pManager->StopActorSounds(c.actor);
    }
}

TEST_F(MotionSoundTest, ADelayedMotionSoundIsEffectCommand63AfterTheDelayInSixtiethsOfASecond)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    PostedQueueClear();
    g_afFrameDelta[0] = 0.0f;
    EXPECT_EQ(1, m_pManager->PlayActorMotionSound(1, kCreature));
    EXPECT_TRUE(Registered(kCreature).empty()) << "nothing plays before the delay";
    ASSERT_EQ(1u, g_DelayedMessageTask.GetPendingCount());
    // Just short of 30 / 60 s the message still waits; the next frame posts it.
    g_afFrameDelta[0] = kDelayFrames / 60.0f - 0.01f;
    g_DelayedMessageTask.UpdateState();
    EXPECT_EQ(1u, g_DelayedMessageTask.GetPendingCount());
    g_afFrameDelta[0] = 0.02f;
    g_DelayedMessageTask.UpdateState();
    EXPECT_EQ(0u, g_DelayedMessageTask.GetPendingCount());
    ASSERT_EQ(1u, PostedQueueSize());
    const S_TASK_MESSAGE msg = PostedQueueBegin()->msg;
    PostedQueueClear();
    EXPECT_EQ(kTaskEffectCommands.nClassCode, msg.nClassCode);
    EXPECT_EQ(kTaskEffectCommands.nId, msg.nId);
    EXPECT_EQ(TASK_KIND_DATA, msg.nKind);
    EXPECT_EQ(63, msg.nSubId);
    EXPECT_EQ(static_cast<TaskPayloadWord>(kActorBase + 2), msg.anParam[0]);
    EXPECT_EQ(static_cast<TaskPayloadWord>(kCreature), msg.anParam[1]);
    g_afFrameDelta[0] = 0.0f;
}

TEST_F(MotionSoundTest, Command64StopsTheSoundRegisteredUnderTheKeyBeforeTheMotionSoundStartsAgain)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    // Command 63 started the key's own sound on the actor; the motion sound of the key plays too.
    ASSERT_EQ(1, m_pManager->PlayActorSound(static_cast<uint32_t>(kKeyedSound), kOtherActor));
    ASSERT_EQ(1, m_pManager->PlayActorMotionSound(static_cast<uint32_t>(kKeyedSound), kOtherActor));
    ASSERT_EQ((std::vector<uint32_t>{kActorBase + 5, kActorBase + 6}), Registered(kOtherActor));
    S_SOUND_PLAY* keyed = m_pManager->GetActorSounds().at(kOtherActor).at(kActorBase + 5).pPlay;
    ASSERT_NE(nullptr, keyed);

    // Command 64's two steps.
    EXPECT_EQ(1, m_pManager->StopActorMotionSound(static_cast<uint32_t>(kKeyedSound), kOtherActor));
    EXPECT_EQ((std::vector<uint32_t>{kActorBase + 6}), Registered(kOtherActor));
    EXPECT_EQ(nullptr, m_pManager->FindVoice(keyed, 0)) << "the keyed sound's handle is gone";
    EXPECT_EQ(1, m_pManager->PlayActorMotionSound(static_cast<uint32_t>(kKeyedSound), kOtherActor));
    EXPECT_EQ((std::vector<uint32_t>{kActorBase + 6}), Registered(kOtherActor));
    EXPECT_NE(nullptr, m_pManager->GetActorSounds().at(kOtherActor).at(kActorBase + 6).pPlay);

    // Nothing registered under the key: still 1, and the actor's entry goes once it is empty.
    m_pManager->StopActorSound(kActorBase + 6, kOtherActor);
    EXPECT_EQ(0u, m_pManager->GetActorSounds().count(kOtherActor));
    EXPECT_EQ(1, m_pManager->StopActorMotionSound(static_cast<uint32_t>(kKeyedSound), kOtherActor));
}

} // namespace

}  // namespace CALYXO_TEST_FILE

// The sound manager on the real sound library: start, tables and banks, the play operations
// with their range rules, the ambient slots, actor sounds, the distance law, group volumes and
// muting, and the sound thread.
#include "SoundFixture.h"

#include "Client/Sound/DoSound.h"

#include <cfloat>
#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace soundmgr_test;

TEST(SoundDistanceLaw, IsZeroNearSquareFarAndARampBetween)
{
    EXPECT_EQ(SoundDistanceLaw(0.0f), 0.0f);
    EXPECT_EQ(SoundDistanceLaw(10000.0f), 0.0f);
    EXPECT_GT(SoundDistanceLaw(10001.0f), 0.0f);
    EXPECT_EQ(SoundDistanceLaw(1e8f), 1e8f);
    EXPECT_EQ(SoundDistanceLaw(4e8f), 4e8f);
    EXPECT_NEAR(SoundDistanceLaw(50005000.0f), 5e7f, 10.0f);
}

TEST_F(SoundManagerTest, StartLoadsTheTablesTheFirstBankSetAndTheAreaBanksWithTheRemap)
{
    ASSERT_TRUE(StartAndLoad()) << "no sound device";
    EXPECT_NE(m_pManager->GetThread(), nullptr);
    EXPECT_NE(m_pManager->GetServiceThreadId(), 0u);
    EXPECT_TRUE(m_pManager->HasLock());
    SND_BANK_PAIR pair = {};
    ASSERT_EQ(Player()->GetBank(0, 0, &pair), SND_OK);
    EXPECT_NE(pair.pHeader, nullptr) << "bank 1 after the tables";
    ASSERT_EQ(Player()->GetBank(1, 0, &pair), SND_OK);
    EXPECT_EQ(pair.pHeader, nullptr) << "no area banks yet";

    EXPECT_TRUE(m_pManager->EnterArea(101));
    for (uint32_t row : {1u, 2u, 3u}) {
        ASSERT_EQ(Player()->GetBank(row, row == 3 ? 1 : 0, &pair), SND_OK);
        EXPECT_NE(pair.pHeader, nullptr) << row;
    }
    // Bank 5 is the first of the remap list: its cell is also at row 12, column 0.
    EXPECT_EQ(m_pManager->GetRemap(0), (3u << 16) | 1u);
    ASSERT_EQ(Player()->GetBank(kRemapRow, 0, &pair), SND_OK);
    EXPECT_NE(pair.pHeader, nullptr);
    SND_ROW_PARAMS row = {};
    ASSERT_EQ(Player()->GetRowParams(1, &row), SND_OK);
    EXPECT_FLOAT_EQ(row.fVolume, 0.8f);
    EXPECT_EQ(row.nPriority, 40u);

    // Another area empties the cells the first one filled, the remap with them.
    EXPECT_TRUE(m_pManager->EnterArea(102));
    ASSERT_EQ(Player()->GetBank(2, 0, &pair), SND_OK);
    EXPECT_EQ(pair.pHeader, nullptr);
    EXPECT_EQ(m_pManager->GetRemap(0), 0u);
    EXPECT_FALSE(m_pManager->EnterArea(55)) << "no bank set for the area";
}

TEST_F(SoundManagerTest, RangeModesAtTheExactMaximumAndPersistentSoundsOutOfRange)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    // The listener point is 100 in front of the eye: (0, 0, 100). A source 10000 further is
    // exactly at the settings maximum (the law keeps distances from the far square on).
    const S_VECTOR4 atMax = {0, 0, 10100, 1};
    struct Case {
        const char* what;
        uint32_t sound;
        int rangeMode;
        float recordMax;
        bool plays;
    };
    const Case cases[] = {
        {"mode 0 at the settings maximum, not persistent", kPlain, 0, 1e9f, true},
        {"mode 0 at the settings maximum, persistent", kKept, 0, 1e9f, false},
        {"mode 1 at the record's maximum, persistent", kKept, 1, 10000.0f, true},
        {"mode 1 past the record's maximum, persistent", kKept, 1, 9999.0f, false},
        {"mode 1 past the record's maximum, not persistent", kPlain, 1, 9999.0f, true},
    };
    for (const Case& c : cases) {
        S_SOUND_PLACEMENT placement = {atMax, {0, 0, 0, 0}, 100.0f, c.recordMax};
        S_SOUND_PLAY* h = m_pManager->Play3DSound(c.sound, placement, 0, 1, 5.0f, c.rangeMode);
        EXPECT_EQ(h != nullptr, c.plays) << c.what;
        if (h) {
            // The caller's placement now holds the voice position: the direction times the law.
            EXPECT_NEAR(placement.vPosition.z, 10000.0f, 0.5f) << c.what;
            const uint32_t max = c.rangeMode == 0 ? 10000u : static_cast<uint32_t>(c.recordMax);
            EXPECT_EQ(h->nMaxDistance, max * max) << c.what;
            m_pManager->StopHandle(h, 1);
        }
    }
    // Distances of 65536 and more are clamped before they are squared.
    S_SOUND_PLACEMENT close = {{0, 0, 200, 1}, {0, 0, 0, 0}, 100.0f, 1e9f};
    S_SOUND_PLAY* wide = m_pManager->Play3DSound(kFar, close, 0, 1, 5.0f, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->nMaxDistance, 65535u * 65535u);
    EXPECT_EQ(m_pManager->Play3DSound(0, close, 0, 1, 5.0f, 0), nullptr) << "sound id 0";
    EXPECT_EQ(m_pManager->Play3DSound(4444, close, 0, 1, 5.0f, 0), nullptr) << "no settings record";
}

TEST_F(SoundManagerTest, TheThirtyFirstAmbientSoundTakesTheFarthestSlotOnlyWhenNearer)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    const S_AMBIENT_SOURCE source = {0.5f, 100, 9000};
    for (uint32_t key = 0; key < kAmbientSlotCount; ++key)
        ASSERT_EQ(m_pManager->PlayAmbientSound(kLoop, key, {0, 0, 300.0f + 100.0f * key, 1}, source, 30.0f), 1) << key;
    int farthest = -1;
    for (int i = 0; i < kAmbientSlotCount; ++i) {
        ASSERT_NE(m_pManager->GetAmbientSlot(i).pPlay, nullptr) << i;
        if (m_pManager->GetAmbientSlot(i).nKey == kAmbientSlotCount - 1)
            farthest = i;
    }
    ASSERT_GE(farthest, 0);
    // Farther than every slot: answered 1, nothing changes.
    EXPECT_EQ(m_pManager->PlayAmbientSound(kLoop, 100, {0, 0, 5000, 1}, source, 30.0f), 1);
    EXPECT_EQ(m_pManager->GetAmbientSlot(farthest).nKey, kAmbientSlotCount - 1);
    // Beyond the source's maximum: 0.
    EXPECT_EQ(m_pManager->PlayAmbientSound(kLoop, 101, {0, 0, 9200, 1}, source, 30.0f), 0);
    // Nearer than the farthest slot: it replaces that slot.
    EXPECT_EQ(m_pManager->PlayAmbientSound(kLoop, 102, {0, 0, 150, 1}, source, 30.0f), 1);
    EXPECT_EQ(m_pManager->GetAmbientSlot(farthest).nKey, 102u);
    // The same sound and key again only renews the life.
    S_SOUND_PLAY* before = m_pManager->GetAmbientSlot(farthest).pPlay;
    before->fLife = 1.0f;
    EXPECT_EQ(m_pManager->PlayAmbientSound(kLoop, 102, {0, 0, 150, 1}, source, 25.0f), 1);
    EXPECT_EQ(m_pManager->GetAmbientSlot(farthest).pPlay, before);
    EXPECT_EQ(before->fLife, 25.0f);
    EXPECT_EQ(m_pManager->StopAmbientSound(kLoop, 102), 1);
    EXPECT_EQ(m_pManager->StopAmbientSound(kLoop, 102), 0);
    // No camera: 0.
    m_World.m_nCamera = kNoCameraChosen;
    EXPECT_EQ(m_pManager->PlayAmbientSound(kLoop, 103, {0, 0, 150, 1}, source, 30.0f), 0);
}

// A one-shot ambient sound (the footstep) ends; the update that deletes its handle leaves no
// slot holding it, and the same sound and key asked again play anew in a single slot.
TEST_F(SoundManagerTest, AnEndedAmbientSoundLeavesNoSlotWithItsHandleAndPlaysAnewWhenAskedAgain)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    const S_AMBIENT_SOURCE source = {0.5f, 100, 9000};
    const uint32_t key = 40;
    auto slotsWithKey = [&](S_SOUND_PLAY** play) {
        int n = 0;
        for (int i = 0; i < kAmbientSlotCount; ++i) {
            const S_AMBIENT_SOUND_SLOT& slot = m_pManager->GetAmbientSlot(i);
            if (slot.fDistance2 != FLT_MAX && slot.nSoundId == kPlain && slot.nKey == key) {
                *play = slot.pPlay;
                ++n;
            }
        }
        return n;
    };
    ASSERT_EQ(m_pManager->PlayAmbientSound(kPlain, key, {0, 0, 300, 1}, source, 30.0f), 1);
    S_SOUND_PLAY* ended = nullptr;
    ASSERT_EQ(slotsWithKey(&ended), 1);
    ASSERT_NE(ended, nullptr);
    for (int i = 0; i < 300 && Playing(ended); ++i)
        Service(1);
    ASSERT_FALSE(Playing(ended)) << "the footstep never ended";

    m_pManager->Update(1.0f);
    EXPECT_EQ(m_pManager->GetHandleCount(0), 0u);
    for (int i = 0; i < kAmbientSlotCount; ++i)
        EXPECT_NE(m_pManager->GetAmbientSlot(i).pPlay, ended) << "slot " << i << " keeps the deleted handle";

    ASSERT_EQ(m_pManager->PlayAmbientSound(kPlain, key, {0, 0, 300, 1}, source, 30.0f), 1);
    S_SOUND_PLAY* again = nullptr;
    EXPECT_EQ(slotsWithKey(&again), 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m_pManager->FindVoice(again, 0), again);
    EXPECT_TRUE(Playing(again)) << "a new voice";
    EXPECT_EQ(again->fLife, 30.0f);
}

// An actor's persistent sound ends in the same update in which another actor's persistent
// sound, out of range before, starts again (a new handle, likely at the freed address): the
// ended entry is removed and not restarted, and no two entries share a handle.
TEST_F(SoundManagerTest, AnEndedActorSoundRemovesItsEntryEvenWhenAnotherSoundStartsInTheSameUpdate)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    m_World.m_Actors[kOwnActor] = {0, 0, 20000, 1}; // beyond the sound's maximum
    EXPECT_EQ(m_pManager->PlayActorSound(kKept, kOwnActor), 0);
    ASSERT_EQ(m_pManager->GetActorSounds().at(kOwnActor).at(kKept).pPlay, nullptr);
    m_World.m_Actors[kOwnActor] = {0, 0, 300, 1};
    ASSERT_EQ(m_pManager->PlayActorSound(kKept, kOtherActor), 1);
    S_SOUND_PLAY* ended = m_pManager->GetActorSounds().at(kOtherActor).at(kKept).pPlay;
    ASSERT_NE(ended, nullptr);
    for (int i = 0; i < 300 && Playing(ended); ++i)
        Service(1);
    ASSERT_FALSE(Playing(ended)) << "the footstep never ended";

    m_pManager->Update(1.0f);
    EXPECT_EQ(m_pManager->GetActorSounds().count(kOtherActor), 0u) << "the ended entry is gone, its actor with it";
    ASSERT_EQ(m_pManager->GetActorSounds().count(kOwnActor), 1u);
    S_SOUND_PLAY* restarted = m_pManager->GetActorSounds().at(kOwnActor).at(kKept).pPlay;
    ASSERT_NE(restarted, nullptr) << "back in range: started again";
    EXPECT_EQ(m_pManager->GetHandleCount(0), 1u);
}

TEST_F(SoundManagerTest, ActorSoundsStopAtTenForOthersAndTwentyForTheOwnPlayerWhoseRemappedBanksPlayIn2D)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    struct Case {
        const char* what;
        uint32_t actor;
        uint32_t stored;
        uint32_t limit;
    };
    const Case cases[] = {{"another actor", kOtherActor, kOtherActor, kOtherActorSoundLimit},
                          {"the replayed player stands for the own one", kReplayedOwnId, kOwnActor, kOwnActorSoundLimit}};
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < c.limit; ++i)
            EXPECT_EQ(m_pManager->PlayActorSound(kActorBase + i, c.actor), 1) << c.what << " " << i;
        EXPECT_EQ(m_pManager->PlayActorSound(kActorBase + c.limit, c.actor), 0) << c.what;
        EXPECT_EQ(m_pManager->GetActorSounds().at(c.stored).size(), c.limit) << c.what;
        m_pManager->StopActorSounds(c.stored);
        EXPECT_EQ(m_pManager->GetActorSounds().count(c.stored), 0u) << c.what;
    }
    EXPECT_EQ(m_pManager->PlayActorSound(kPlain, 999), 1) << "no such actor: nothing, but no failure";
    EXPECT_EQ(m_pManager->GetActorSounds().count(999), 0u);
    m_World.m_nCamera = kNoCameraChosen;
    EXPECT_EQ(m_pManager->PlayActorSound(kPlain, kOtherActor), 0) << "no camera chosen";
    m_World.m_nCamera = 0;

    ASSERT_EQ(m_pManager->PlayActorSound(kRemapped, kOwnActor), 1);
    S_SOUND_PLAY* own = m_pManager->GetActorSounds().at(kOwnActor).at(kRemapped).pPlay;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->nRow, kRemapRow);
    EXPECT_EQ(own->nColumn, 0u);
    ASSERT_EQ(m_pManager->PlayActorSound(kRemapped, kOtherActor), 1);
    S_SOUND_PLAY* other = m_pManager->GetActorSounds().at(kOtherActor).at(kRemapped).pPlay;
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->nRow, 3u) << "others hear it in 3-D from its own cell";
    Service();
    EXPECT_TRUE(Playing(own));
    // A 2-D voice has no 3-D buffer interface; the other one's buffer does.
    IDirectSoundBuffer8* ownBuffer = Player()->GetVoiceBuffer(own->nVoice, 0);
    IDirectSoundBuffer8* otherBuffer = Player()->GetVoiceBuffer(other->nVoice, 0);
    ASSERT_TRUE(ownBuffer && otherBuffer);
    IDirectSound3DBuffer* p3d = nullptr;
    EXPECT_HRESULT_FAILED(ownBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&p3d)));
    ASSERT_HRESULT_SUCCEEDED(otherBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&p3d)));
    p3d->Release();
    // An actor that leaves takes its sounds with it at the next update.
    m_World.m_Actors.erase(kOtherActor);
    m_pManager->Update(1.0f);
    EXPECT_EQ(m_pManager->GetActorSounds().count(kOtherActor), 0u);
}

TEST_F(SoundManagerTest, WithoutAChosenCameraTheUpdateKeepsHandlesButNotTheListener)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    SND_LISTENER listener = {};
    m_World.m_vTarget = {1000, 0, 0, 1};
    m_pManager->Update(1.0f);
    ASSERT_EQ(m_pManager->GetSystem()->GetListener(&listener), SND_OK);
    EXPECT_NEAR(listener.vFront.x, 1.0f, 1e-5f);

    // Eye on the target: no direction, the previous front stays (and nothing divides by zero).
    m_World.m_vTarget = m_World.m_vEye;
    m_pManager->Update(1.0f);
    ASSERT_EQ(m_pManager->GetSystem()->GetListener(&listener), SND_OK);
    EXPECT_NEAR(listener.vFront.x, 1.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(listener.vFront.y) && std::isfinite(listener.vFront.z));

    m_World.m_nCamera = kNoCameraChosen;
    m_World.m_vTarget = {0, 0, 1000, 1};
    S_SOUND_PLAY* timed = m_pManager->PlaySound(kInterface, 0.0f, 1, 0.05f);
    ASSERT_NE(timed, nullptr);
    Service();
    m_pManager->Update(6.0f); // 0.1 s: the life runs out
    EXPECT_EQ(m_pManager->GetHandleCount(1), 0u);
    ASSERT_EQ(m_pManager->GetSystem()->GetListener(&listener), SND_OK);
    EXPECT_NEAR(listener.vFront.x, 1.0f, 1e-5f) << "the listener keeps its orientation";
}

TEST_F(SoundManagerTest, GroupVolumesReachTheRowsBuffersAndMutingSilencesEverything)
{
    ASSERT_TRUE(StartAndLoad());
    ASSERT_TRUE(m_pManager->EnterArea(101));
    S_SOUND_PLACEMENT placement = {{0, 0, 300, 1}, {0, 0, 0, 0}, 100.0f, 1e9f};
    S_SOUND_PLAY* loop = m_pManager->Play3DSound(kLoop, placement, 0, 0, 30.0f, 0);
    ASSERT_NE(loop, nullptr);
    Service();
    IDirectSoundBuffer8* buffer = Player()->GetVoiceBuffer(loop->nVoice, 0);
    ASSERT_NE(buffer, nullptr);
    LONG full = 0, half = 0, muted = 0;
    buffer->GetVolume(&full);

    m_pManager->SetGroupVolume(3, 0.5f); // group 3 is row 2, whose own volume is 0.5
    SND_ROW_PARAMS row = {};
    ASSERT_EQ(Player()->GetRowParams(2, &row), SND_OK);
    EXPECT_FLOAT_EQ(row.fVolume, 0.25f);
    Service();
    buffer->GetVolume(&half);
    EXPECT_LT(half, full);

    m_pManager->SetGroupVolume(3, 7.0f); // clamped to 1
    ASSERT_EQ(Player()->GetRowParams(2, &row), SND_OK);
    EXPECT_FLOAT_EQ(row.fVolume, 0.5f);

    m_pManager->ApplyVolumeOptions(1);
    for (uint32_t r : {0u, 1u, 2u, 3u}) {
        ASSERT_EQ(Player()->GetRowParams(r, &row), SND_OK);
        EXPECT_EQ(row.fVolume, 0.0f) << r;
    }
    EXPECT_EQ(m_pManager->GetMusic().GetMode(), 0);
    EXPECT_EQ(m_pManager->GetMusic().GetMainVolume(), 0.0f);
    Service();
    buffer->GetVolume(&muted);
    EXPECT_LE(muted, DSBVOLUME_MIN);

    // Options back: group 3 at its percent, a group switched off stays silent.
    g_UserOptions.OptionBytes[kOptionGroupVolume + 2] = 50;
    g_UserOptions.OptionBytes[kOptionGroupEnable + 1] = 0;
    m_pManager->ApplyVolumeOptions(0);
    ASSERT_EQ(Player()->GetRowParams(2, &row), SND_OK);
    EXPECT_FLOAT_EQ(row.fVolume, 0.25f);
    ASSERT_EQ(Player()->GetRowParams(1, &row), SND_OK);
    EXPECT_EQ(row.fVolume, 0.0f);
}

TEST_F(SoundManagerTest, SoundOffPlaysNothingAndOnAgainPlays)
{
    ASSERT_TRUE(StartAndLoad());
    m_pManager->Enable(0);
    EXPECT_EQ(m_pManager->PlaySound(kInterface, 0.0f, 1, 1.0f), nullptr);
    EXPECT_EQ(m_pManager->PlayActorSound(kPlain, kOtherActor), 1);
    EXPECT_TRUE(m_pManager->GetActorSounds().empty());
    m_pManager->Enable(1);
    EXPECT_NE(m_pManager->PlaySound(kInterface, 0.0f, 1, 1.0f), nullptr);
}

TEST_F(SoundManagerTest, TheSoundOffSwitchAndADeviceThatCannotOpenLeaveTheProgramSilent)
{
    SetSoundDisabledSwitch(1);
    void* window = m_pWindow->Handle();
    EXPECT_EQ(m_pManager->Start(&window), 1);
    EXPECT_EQ(m_pManager->GetSystem(), nullptr);
    EXPECT_EQ(m_pManager->GetServiceThreadId(), 0u);
    SetSoundDisabledSwitch(0);

    class CNoDevice : public ISndDevicePlatform {
    public:
        HRESULT CreateDevice(const GUID*, IDirectSound8** out) override
        {
            *out = nullptr;
            return DSERR_NODRIVER;
        }
    } noDevice;
    SndSetDevicePlatform(&noDevice);
    CSoundManager silent;
    silent.SetResourceManager(&m_Resources);
    EXPECT_EQ(silent.Start(&window), 1);
    EXPECT_EQ(silent.GetEffectManager(), nullptr);
    EXPECT_FALSE(silent.HasLock());
    silent.LoadTables();
    EXPECT_FALSE(silent.EnterArea(101));
    EXPECT_EQ(silent.PlaySound(kInterface, 0.0f, 1, 1.0f), nullptr);
    silent.EnterWorldMusic();
    silent.Update(1.0f);
    silent.Stop();
    silent.Shutdown();
    SndSetDevicePlatform(nullptr);
}

TEST_F(SoundManagerTest, StopWhileTimerMessagesQueueEndsTheThread)
{
    // Events of other processes under the names a sound thread's start and end once used do
    // not reach the manager's own.
    HANDLE foreignInit = CreateEventA(nullptr, TRUE, TRUE, "Sound Init Event");
    HANDLE foreignEnd = CreateEventA(nullptr, TRUE, TRUE, "Sound Destroy Event");
    ASSERT_TRUE(StartAndLoad());
    const DWORD id = m_pManager->GetServiceThreadId();
    ASSERT_NE(id, 0u);
    const uint32_t served = CDoSound::GetServiceCount();
    for (int i = 0; i < 2000; ++i)
        PostThreadMessage(id, WM_TIMER, 0, 0);
    // The main thread holds the lock while the thread wants it for the queued steps.
    m_pManager->Lock();
    Sleep(20);
    m_pManager->Unlock();
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    ASSERT_NE(thread, nullptr);
    m_pManager->Stop();
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the thread has ended when Stop returns";
    CloseHandle(thread);
    EXPECT_EQ(m_pManager->GetServiceThreadId(), 0u);
    EXPECT_GT(CDoSound::GetServiceCount(), served);
    CloseHandle(foreignInit);
    CloseHandle(foreignEnd);
}

TEST_F(SoundManagerTest, ASoundThreadThatDoesNotAnswerInTimeIsAFailedStartAndSoundIsOff)
{
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CDoSound::SetStartGate(gate, reached);
    m_pManager->SetThreadStartTimeout(100);
    // The gate opens well after the start gave up, so the thread can be joined. The delay counts
    // from the thread's arrival at the gate, not from this test's start: on a loaded machine
    // the device set-up before the thread starts can take longer than the whole delay.
    struct S_GATE_PAIR {
        HANDLE gate;
        HANDLE reached;
    } pair{gate, reached};
    HANDLE opener = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* gates = static_cast<S_GATE_PAIR*>(p);
            // Bounded, so a start that never makes its thread still ends the test.
            WaitForSingleObject(gates->reached, 30000);
            Sleep(1000);
            SetEvent(gates->gate);
            return 0;
        },
        &pair, 0, nullptr);
    void* window = m_pWindow->Handle();
    EXPECT_EQ(m_pManager->Start(&window), 1);
    EXPECT_TRUE(m_pManager->IsOff());
    EXPECT_EQ(m_pManager->GetServiceThreadId(), 0u);
    EXPECT_EQ(m_pManager->PlaySound(kInterface, 0.0f, 1, 1.0f), nullptr);
    WaitForSingleObject(opener, INFINITE);
    CloseHandle(opener);
    CDoSound::SetStartGate(nullptr);
    CloseHandle(gate);
    CloseHandle(reached);
}

}  // namespace CALYXO_TEST_FILE

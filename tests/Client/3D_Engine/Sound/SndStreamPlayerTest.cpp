// Stream players and their control thread: commands posted by the service step, fades on a
// controlled tick, pause counting, failures and thread lifetimes, against DirectSound.
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndUnits.h"
#include "StreamFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace sound_test;

namespace {

// Drives stream players from the caller's side and watches the result in the DirectSound buffer
// beneath them. A call such as play, stop or set volume is first held by the player; a service
// step of the system posts it, and the control thread carries it out, so the tests call, run
// steps, and then wait for the status to change. Fades read a tick that the tests set by hand,
// which makes each expected volume an exact calculation. The reader's use count is followed
// throughout, as a player must give the reader back after a stop, an end or an error.
const StreamFile& Music()
{
    static StreamFile s = MakeStream(2.0, 17640);
    return s;
}

class SndStreamPlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Fades measure time from this value, so nothing in them moves until a test writes a new
        // tick.
        g_nTestTick = 1000;
        SndSetTickSource(TestTick);
        m_pSystem = CreateSystem(Desc());
        ASSERT_NE(m_pSystem, nullptr);
        ASSERT_EQ(m_Reader.OpenMemory(Music().file.data(), static_cast<uint32_t>(Music().file.size())), SND_OK);
    }
    void TearDown() override
    {
        // The players go first, since they work with the reader, the system and the memory blocks
        // held by this fixture.
        for (size_t i = 0; i < m_Players.size(); ++i)
            CSndStreamPlayer::Destroy(m_Players[i]);
        m_Players.clear();
        m_Reader.Close();
        CSndSystem::Destroy(m_pSystem);
        SoundTest::TearDown();
    }
    // The caller supplies both the ring memory and the memory for the player itself, and both must
    // stay valid until Destroy. They are kept in the fixture's vectors: when an outer vector grows
    // it moves the inner ones, and their storage keeps its address, so earlier players are not
    // disturbed. Blocks of destroyed players simply stay until the fixture ends.
    CSndStreamPlayer* NewPlayer(int* pResult = nullptr)
    {
        m_Rings.emplace_back(0x20000);
        m_Blocks.emplace_back(CSndStreamPlayer::GetRequiredSize(nullptr));
        SND_STREAM_PLAYER_DESC desc = {};
        desc.nRingSize = 0x20000;
        desc.pRingMemory = m_Rings.back().data();
        desc.nBlockCount = 5;
        CSndStreamPlayer* player = nullptr;
        const int r = CSndStreamPlayer::Create(&player, m_pSystem, &desc, m_Blocks.back().data(),
                                               static_cast<uint32_t>(m_Blocks.back().size()));
        if (pResult)
            *pResult = r;
        // A refused player is not recorded, so TearDown deals with created ones only.
        if (player)
            m_Players.push_back(player);
        return player;
    }
    // Runs service steps until `pred` holds.
    template <typename F>
    bool ServiceUntil(F&& pred, DWORD ms = 15000)
    {
        // The step runs before each look, because a held command reaches the control thread
        // through it. Tests use plain WaitUntil where the control thread should get there by
        // itself.
        return WaitUntil(
            [&] {
                m_pSystem->Service();
                return pred();
            },
            ms);
    }
    LONG BufferVolume(CSndStreamPlayer* player)
    {
        // DirectSound volumes run from -10000 to 0, so a result of 1 means that there was no
        // buffer to ask.
        LONG volume = 1;
        player->GetControl().GetStreamBuffer().Inspect([&](IDirectSoundBuffer8* b, uint32_t, uint32_t, uint32_t) {
            if (b)
                b->GetVolume(&volume);
        });
        return volume;
    }
    DWORD BufferFrequency(CSndStreamPlayer* player)
    {
        // Zero is no valid buffer frequency and stands for "no buffer".
        DWORD hz = 0;
        player->GetControl().GetStreamBuffer().Inspect([&](IDirectSoundBuffer8* b, uint32_t, uint32_t, uint32_t) {
            if (b)
                b->GetFrequency(&hz);
        });
        return hz;
    }

    CSndSystem* m_pSystem = nullptr;
    CSndFileReader m_Reader;
    std::vector<std::vector<uint8_t>> m_Rings;
    std::vector<std::vector<uint8_t>> m_Blocks;
    std::vector<CSndStreamPlayer*> m_Players;
};

// Compares the whole status, so a further bit such as pending, paused or fading makes this false.
// A test that waits for it knows that playback has settled.
bool Playing(CSndStreamPlayer* p)
{
    return p->GetStatus() == SND_STREAM_PLAYING || p->GetStatus() == (SND_STREAM_PLAYING | SND_STREAM_LOOPING);
}

} // namespace

TEST_F(SndStreamPlayerTest, SettersRefuseBadValuesAndAFifthPlayerFindsNoSlot)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    SND_STREAM_PLAY_PARAMS bad = {};
    bad.nFlags = SND_STREAM_HAS_VOLUME;
    bad.fVolume = 1.5f;
    EXPECT_EQ(player->PlayEx(&m_Reader, 0, &bad), SND_ERR_ARGUMENT);
    // The description is cleared before each new value, so each refusal has one possible cause.
    bad = {};
    bad.nFlags = SND_STREAM_HAS_PITCH;
    bad.fPitch = -2.5f;
    EXPECT_EQ(player->PlayEx(&m_Reader, 0, &bad), SND_ERR_ARGUMENT);
    bad = {};
    bad.nFadeInMs = 30001;
    EXPECT_EQ(player->PlayEx(&m_Reader, 0, &bad), SND_ERR_ARGUMENT);
    EXPECT_EQ(player->Play(nullptr, 0, 0, 0), SND_ERR_ARGUMENT);
    EXPECT_EQ(player->Stop(30001), SND_ERR_ARGUMENT);
    EXPECT_EQ(player->SetVolume(-0.1f, 0), SND_ERR_ARGUMENT);
    EXPECT_EQ(player->SetPitch(1.1f, 0), SND_ERR_ARGUMENT);
    EXPECT_EQ(player->SetMasterVolume(0.5f, 30001), SND_ERR_ARGUMENT);
    EXPECT_FALSE(m_Reader.IsBusy()) << "refused plays take no use of the reader";
    EXPECT_EQ(player->GetStatus(), 0u);

    // With the first player these three make four, and the next one finds no slot left.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(NewPlayer(), nullptr);
    int result = 0;
    EXPECT_EQ(NewPlayer(&result), nullptr);
    EXPECT_EQ(result, SND_ERR_TAKEN);
}

// Both commands are given before any step, so the stop meets a play that is still held in the
// player. The reader is in use from the call to Play onwards, not from the first decode, and the
// stop returns it at once.
TEST_F(SndStreamPlayerTest, PlayThenStopBeforeTheServiceStepPlaysNothingAndGivesTheReaderBack)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 0), SND_OK);
    EXPECT_TRUE(m_Reader.IsBusy());
    // The pending state is made of two bits, so it is compared with the full mask; a test for
    // nonzero would pass with one of them.
    EXPECT_EQ(player->GetStatus() & SND_STREAM_PENDING, SND_STREAM_PENDING) << "pending play reports 0x3";
    SND_STREAM_PLAY_INFO info = {};
    ASSERT_EQ(player->GetPlayInfo(&info), SND_OK);
    EXPECT_EQ(info.nState & SND_STREAM_PENDING, SND_STREAM_PENDING);
    ASSERT_EQ(player->Stop(0), SND_OK);
    EXPECT_FALSE(m_Reader.IsBusy());
    m_pSystem->Service();
    // Gives a play that had slipped through time to start and be seen by the second step.
    Sleep(100);
    m_pSystem->Service();
    EXPECT_EQ(player->GetStatus(), 0u);
    EXPECT_FALSE(m_Reader.IsBusy());
}

TEST_F(SndStreamPlayerTest, PlayStartsTheStreamAndVolumeAndPitchSetBetweenStepsWin)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    SND_STREAM_PLAY_PARAMS params = {};
    params.nFlags = SND_STREAM_HAS_VOLUME | SND_STREAM_HAS_PITCH;
    params.fVolume = 1.0f;
    params.fPitch = -1.0f;
    params.nLoopCount = -1;
    // The play carries volume 1 and pitch -1. The setters that follow fall before the same service
    // step and replace them, so the stream starts with the later values.
    ASSERT_EQ(player->PlayEx(&m_Reader, 0, &params), SND_OK);
    ASSERT_EQ(player->SetVolume(0.5f, 0), SND_OK);
    ASSERT_EQ(player->SetPitch(1.0f, 0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return Playing(player); }));
    EXPECT_EQ(player->GetStatus(), SND_STREAM_PLAYING | SND_STREAM_LOOPING);
    EXPECT_EQ(BufferVolume(player), SndVolumeToHundredths(0.5f));
    // Pitch counts octaves: 22050 Hz x 2 to the power 1 is 44100 Hz.
    EXPECT_EQ(BufferFrequency(player), 44100u);
    SND_STREAM_PLAY_INFO info = {};
    ASSERT_EQ(player->GetPlayInfo(&info), SND_OK);
    EXPECT_FLOAT_EQ(info.fVolume, 0.5f);
    EXPECT_FLOAT_EQ(info.fPitch, 1.0f);
    EXPECT_FLOAT_EQ(info.fMasterVolume, 1.0f);
    EXPECT_EQ(info.nLoopsLeft, -1);
    EXPECT_EQ(info.stream.nSampleRate, 22050u);
    EXPECT_EQ(info.stream.nTotalFrames, Music().frames);
    EXPECT_EQ(info.stream.nLoopStart, Music().loopStart);
    EXPECT_GT(info.fRingFill, 0.0f);
    EXPECT_TRUE(m_Reader.IsBusy()) << "the playing source holds the reader";

    // Mute silences the stream, and lifting it restores the volume.
    m_pSystem->SetMute(1);
    EXPECT_EQ(BufferVolume(player), -10000);
    m_pSystem->SetMute(0);
    EXPECT_EQ(BufferVolume(player), SndVolumeToHundredths(0.5f));

    ASSERT_EQ(player->Stop(0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return player->GetStatus() == 0; }));
    EXPECT_FALSE(m_Reader.IsBusy());
}

TEST_F(SndStreamPlayerTest, StopWithAFadeFollowsTheSquaredEnvelopeAndEndsAtZero)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    // Set before the play and without a fade, so the stream starts at 0.8 and the envelope is
    // later multiplied by it.
    ASSERT_EQ(player->SetMasterVolume(0.8f, 0), SND_OK);
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return Playing(player); }));
    EXPECT_EQ(BufferVolume(player), SndVolumeToHundredths(0.8f));

    ASSERT_EQ(player->Stop(2000), SND_OK);
    // The tick must stay at 1000 until the fade has begun, or its start time would be a later one
    // and the volumes below would not match.
    ASSERT_TRUE(ServiceUntil([&] { return (player->GetStatus() & SND_STREAM_FADING_OUT) != 0; }));
    // E falls linearly; the buffer's volume is E squared x V x M.
    for (LONG ms : {500, 1000, 1500}) {
        // The expected volumes are 0.5625 x 0.8 = 0.45 at 500 ms, 0.25 x 0.8 = 0.2 at 1000 ms and
        // 0.0625 x 0.8 = 0.05 at 1500 ms. No service steps run here: the control thread follows
        // the tick alone.
        g_nTestTick = 1000 + ms;
        const float e = 1.0f - ms / 2000.0f;
        EXPECT_TRUE(WaitUntil([&] { return BufferVolume(player) == SndVolumeToHundredths(e * e * 0.8f); }, 3000))
            << "at " << ms << " ms: " << BufferVolume(player);
    }
    EXPECT_TRUE(Playing(player) || (player->GetStatus() & SND_STREAM_FADING_OUT));
    // 1000 + 2000 ms, the exact end of the fade; the stream then stops and releases the reader.
    g_nTestTick = 3000;
    EXPECT_TRUE(WaitUntil([&] { return player->GetStatus() == 0; }, 3000)) << player->GetStatus();
    EXPECT_FALSE(m_Reader.IsBusy());
}

// Three kinds of change on one tick. The fade-in runs from 1000 to 2000 and is squared, so half
// way gives 0.5 x 0.5 = 0.25. The volume fade runs from 2000 to 3000 and is linear: half way from
// 1.0 to 0.5 is 0.75. The pitch glide ends an octave down, at 11025 Hz. Each tick change waits for
// the status bits first, so that the start times are known.
TEST_F(SndStreamPlayerTest, FadeInVolumeFadeAndPitchGlideRunOnTheTick)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 1000), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return player->GetStatus() == (SND_STREAM_PLAYING | SND_STREAM_LOOPING | SND_STREAM_FADING_IN); }));
    EXPECT_EQ(BufferVolume(player), -10000) << "the envelope starts at 0";
    g_nTestTick = 1500;
    EXPECT_TRUE(WaitUntil([&] { return BufferVolume(player) == SndVolumeToHundredths(0.25f); }, 3000));
    g_nTestTick = 2000;
    EXPECT_TRUE(WaitUntil([&] { return player->GetStatus() == (SND_STREAM_PLAYING | SND_STREAM_LOOPING); }, 3000));

    ASSERT_EQ(player->SetVolume(0.5f, 1000), SND_OK);
    ASSERT_EQ(player->SetPitch(-1.0f, 1000), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return (player->GetStatus() & SND_STREAM_PITCH_GLIDE) != 0; }));
    EXPECT_EQ(player->GetStatus() & SND_STREAM_VOLUME_FADE, SND_STREAM_VOLUME_FADE);
    g_nTestTick = 2500;
    EXPECT_TRUE(WaitUntil([&] { return BufferVolume(player) == SndVolumeToHundredths(0.75f); }, 3000));
    g_nTestTick = 3000;
    EXPECT_TRUE(WaitUntil([&] { return player->GetStatus() == (SND_STREAM_PLAYING | SND_STREAM_LOOPING); }, 3000));
    EXPECT_EQ(BufferVolume(player), SndVolumeToHundredths(0.5f));
    EXPECT_EQ(BufferFrequency(player), 11025u);
}

// A master fade counts its time from the moment the stream really sounds, not from the call. Both
// halves ask for a 1000 ms fade to 0 and let 600 ms pass before the play or the resume. Had the
// fade run during that time, the master volume would read 0.4 instead of 1.0.
TEST_F(SndStreamPlayerTest, AMasterFadeAskedForBeforeThePlayOrWhilePausedStartsWithThePlayOrTheResume)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    CSndStreamControl& control = player->GetControl();
    auto master = [&] {
        SND_STREAM_PLAY_INFO info = {};
        player->GetPlayInfo(&info);
        return info.fMasterVolume;
    };
    // The pause and resume commands of the control itself (the player's own calls only count).
    auto post = [&](uint32_t bits) {
        SND_STREAM_COMMAND command = {};
        command.nBits = bits;
        ASSERT_EQ(control.PostCommand(command, true), SND_OK);
    };

    // Asked for at 1000 with nothing playing: the fade waits for the play at 1600.
    ASSERT_EQ(player->SetMasterVolume(0.0f, 1000), SND_OK);
    m_pSystem->Service();
    // The control thread must have taken the command while the tick still reads 1000; otherwise
    // the test would not show that the fade waited.
    ASSERT_TRUE(WaitUntil([&] { return control.IsIdle(); }, 3000));
    g_nTestTick = 1600;
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return Playing(player); }));
    EXPECT_FLOAT_EQ(master(), 1.0f);
    // 0 hundredths of a decibel is full volume, the top of the DirectSound range.
    EXPECT_EQ(BufferVolume(player), 0);
    g_nTestTick = 2100;
    // 500 ms after the play at 1600, the linear fade is half way.
    EXPECT_TRUE(WaitUntil([&] { return BufferVolume(player) == SndVolumeToHundredths(0.5f); }, 3000))
        << BufferVolume(player);

    // Asked for at 3000 while the stream is paused: the fade waits for the resume at 3600.
    ASSERT_EQ(player->Stop(0), SND_OK);
    // Replaces the fade to 0 with a master volume of 1 at once, so the second half begins from the
    // same level as the first.
    ASSERT_EQ(player->SetMasterVolume(1.0f, 0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return player->GetStatus() == 0; }));
    SND_STREAM_PLAY_PARAMS params = {};
    params.nFlags = SND_STREAM_START_PAUSED;
    params.nLoopCount = -1;
    ASSERT_EQ(player->PlayEx(&m_Reader, 0, &params), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return player->GetStatus() == (SND_STREAM_PLAYING | SND_STREAM_LOOPING | SND_STREAM_PAUSED); }));
    g_nTestTick = 3000;
    ASSERT_EQ(player->SetMasterVolume(0.0f, 1000), SND_OK);
    m_pSystem->Service();
    ASSERT_TRUE(WaitUntil([&] { return control.IsIdle(); }, 3000));
    g_nTestTick = 3600;
    post(SND_CMD_RESUME);
    ASSERT_TRUE(WaitUntil([&] { return player->GetStatus() == (SND_STREAM_PLAYING | SND_STREAM_LOOPING); }, 3000));
    EXPECT_FLOAT_EQ(master(), 1.0f);
    g_nTestTick = 4100;
    EXPECT_TRUE(WaitUntil([&] { return master() == 0.5f; }, 3000)) << master();

    // A fade that has started runs on through a pause.
    post(SND_CMD_PAUSE);
    ASSERT_TRUE(WaitUntil([&] { return (player->GetStatus() & SND_STREAM_PAUSED) != 0; }, 3000));
    // 750 ms after the resume at 3600, so 1 - 0.75 = 0.25 although the stream was paused in
    // between.
    g_nTestTick = 4350;
    EXPECT_TRUE(WaitUntil([&] { return master() == 0.25f; }, 3000)) << master();
}

// Two pauses need two resumes, and a resume at zero is refused without changing the count. The
// argument 0x80 makes no difference to the counting. The status stays at playing throughout.
TEST_F(SndStreamPlayerTest, PauseAndResumeOnlyCount)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Resume(0), SND_ERR_DEVICE) << "nothing to resume";
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return Playing(player); }));
    EXPECT_EQ(player->Pause(), SND_OK);
    EXPECT_EQ(player->Pause(), SND_OK);
    EXPECT_EQ(player->Resume(0), SND_OK);
    EXPECT_EQ(player->GetPauseCount(), 1u);
    EXPECT_TRUE(Playing(player)) << "the stream itself goes on";
    EXPECT_EQ(player->Resume(0x80), SND_OK);
    EXPECT_EQ(player->GetPauseCount(), 0u);
    EXPECT_EQ(player->Resume(0), SND_ERR_DEVICE);
}

TEST_F(SndStreamPlayerTest, StartPositionUnitsAndARefusedUnitReportTheErrorUntilTheNextCommand)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    SND_STREAM_PLAY_PARAMS params = {};
    params.nFlags = SND_STREAM_UNIT_FRACTION;
    params.fPosition = 0.5f;
    ASSERT_EQ(player->PlayEx(&m_Reader, 0, &params), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return Playing(player); }));
    SND_STREAM_PLAY_INFO info = {};
    ASSERT_EQ(player->GetPlayInfo(&info), SND_OK);
    // The lower bound leaves room for rounding. There is no upper one, as playback may have moved
    // on before the status is read.
    EXPECT_GE(info.fPosition, 0.49f) << "started half way";

    // With the whole unit mask set, the flags name no usable unit. PlayEx still accepts the call,
    // and the error appears in the status once the control thread has tried to start.
    params.nFlags = SND_STREAM_UNIT_MASK;
    ASSERT_EQ(player->PlayEx(&m_Reader, 0, &params), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return player->GetStatus() == SND_STREAM_ERROR; }));
    // A little time and one more step show that the error stays until a new command comes, and is
    // not cleared by a step alone.
    Sleep(50);
    m_pSystem->Service();
    EXPECT_EQ(player->GetStatus(), SND_STREAM_ERROR);
    EXPECT_FALSE(m_Reader.IsBusy());
    ASSERT_EQ(player->SetVolume(0.5f, 0), SND_OK);
    m_pSystem->Service();
    EXPECT_TRUE(WaitUntil([&] { return player->GetStatus() == 0; }, 3000)) << "the next command clears it";
}

TEST_F(SndStreamPlayerTest, ASourceThatYieldsNoDataEndsWithTheErrorBit)
{
    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    EmptySource empty;
    // Replaces the source the control would decode from, and must come before the play that uses
    // it.
    player->GetControl().UseSource(&empty);
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 0), SND_OK);
    EXPECT_TRUE(ServiceUntil([&] { return player->GetStatus() == SND_STREAM_ERROR; }, 15000)) << player->GetStatus();
    EXPECT_FALSE(m_Reader.IsBusy());
    // The control still refers to the local source, so the player is destroyed before the source
    // goes. The list is cleared so that TearDown does not destroy it a second time.
    CSndStreamPlayer::Destroy(player);
    m_Players.clear();
}

// Destroying a player right after creating it can meet a control thread that has hardly begun to
// run. Fifty rounds also pass through the four slots only because each Destroy frees its slot. The
// second part closes a player in the middle of playback and expects its three threads to be gone
// when Destroy returns.
TEST_F(SndStreamPlayerTest, OpenThenCloseAtOnceNeverHangsAndCloseJoinsEveryThread)
{
    const uint32_t threads = ThreadCount();
    for (int i = 0; i < 50; ++i) {
        CSndStreamPlayer* player = NewPlayer();
        ASSERT_NE(player, nullptr);
        CSndStreamPlayer::Destroy(player);
        m_Players.clear();
    }
    EXPECT_EQ(ThreadCount(), threads);

    CSndStreamPlayer* player = NewPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Play(&m_Reader, 0, 1, 0), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return Playing(player); }));
    EXPECT_EQ(ThreadCount(), threads + 3) << "control, notification and writer threads";
    CSndStreamPlayer::Destroy(player);
    m_Players.clear();
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_FALSE(m_Reader.IsBusy());
}

TEST_F(SndStreamPlayerTest, AShortPieceIsRefusedAsALoopAndPlaysOnceWithoutOne)
{
    // The game's players: a 512 KB ring and eight 200 ms blocks. A 1.2 s piece looped from its
    // start (a jingle played as a loop) is shorter than their buffer: as a loop it is refused
    // with the error bit; without loops it plays once, padded with silence, and ends.
    static const StreamFile piece = MakeStream(1.2, 0);
    // Local, unlike the fixture's reader, so it would be gone before TearDown could destroy the
    // player.
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(piece.file.data(), static_cast<uint32_t>(piece.file.size())), SND_OK);
    // NewPlayer is not used because its five blocks hold 87040 bytes, less than the 105840 of this
    // piece. Eight blocks hold 139264, which makes the piece the shorter one.
    m_Rings.emplace_back(0x80000);
    m_Blocks.emplace_back(CSndStreamPlayer::GetRequiredSize(nullptr));
    SND_STREAM_PLAYER_DESC desc = {};
    desc.nRingSize = 0x80000;
    desc.pRingMemory = m_Rings.back().data();
    desc.nBlockCount = 8;
    CSndStreamPlayer* player = nullptr;
    ASSERT_EQ(CSndStreamPlayer::Create(&player, m_pSystem, &desc, m_Blocks.back().data(),
                                       static_cast<uint32_t>(m_Blocks.back().size())),
              SND_OK);
    // The player lets go of the reader before the reader goes, whatever fails.
    struct DestroyFirst {
        CSndStreamPlayer* p;
        ~DestroyFirst() { CSndStreamPlayer::Destroy(p); }
    } destroyFirst{player};
    ASSERT_EQ(player->Play(&reader, 0, 1, 0), SND_OK);
    EXPECT_TRUE(ServiceUntil([&] { return player->GetStatus() == SND_STREAM_ERROR; })) << player->GetStatus();
    EXPECT_FALSE(reader.IsBusy());

    uint32_t frames = 0;
    // The same player and reader are used again straight after the error, which shows that the
    // refusal left both usable.
    ASSERT_EQ(player->Play(&reader, 0, 0, 0), SND_OK);
    // Waits for plain playing, without the looping bit, and for a first frame, so that the status
    // 0 awaited next means the end and not a play that has yet to begin.
    ASSERT_TRUE(ServiceUntil([&] {
        player->GetControl().GetStreamBuffer().GetStatus(nullptr, nullptr, &frames, nullptr);
        return player->GetStatus() == SND_STREAM_PLAYING && frames > 0;
    }))
        << player->GetStatus();
    EXPECT_TRUE(ServiceUntil([&] { return player->GetStatus() == 0; })) << "played once and ended";
    CSndStreamBuffer& buffer = player->GetControl().GetStreamBuffer();
    // The frame count is still readable after the end and leaves out the silence that padded the
    // buffer.
    buffer.GetStatus(nullptr, nullptr, &frames, nullptr);
    EXPECT_TRUE(buffer.HasEnded());
    EXPECT_EQ(frames, piece.frames) << "every frame once";
    EXPECT_FALSE(reader.IsBusy());
}

}  // namespace CALYXO_TEST_FILE

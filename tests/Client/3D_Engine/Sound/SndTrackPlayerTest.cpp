// The track player: four streams addressed by id or mask, the take-over of the oldest track,
// 3-D plays sounding as plain streams and tracks that never loop.
#include "Client/3D_Engine/Sound/SndTrackPlayer.h"
#include "StreamFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

using namespace sound_test;

namespace {

// Encoded and decoded once, at the first call, then shared by all tests. Being static, the bytes
// stay in place for as long as a reader works on them. Two seconds at the default 22050 Hz ask for
// 44100 frames, with the loop point at frame 17640.
const StreamFile& Piece()
{
    static StreamFile s = MakeStream(2.0, 17640);
    return s;
}

// Each test gets a fresh system, an open reader on the shared piece and a player with four tracks.
// The player works inside m_Block, so that vector must not be resized while the player exists.
class SndTrackPlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        m_pSystem = CreateSystem(Desc());
        ASSERT_NE(m_pSystem, nullptr);
        ASSERT_EQ(m_Reader.OpenMemory(Piece().file.data(), static_cast<uint32_t>(Piece().file.size())), SND_OK);
        SND_TRACK_PLAYER_DESC desc = {0, 4, 0, 5};
        m_Block.resize(CSndTrackPlayer::GetRequiredSize(&desc));
        ASSERT_EQ(CSndTrackPlayer::Create(&m_pPlayer, m_pSystem, &desc, m_Block.data(),
                                          static_cast<uint32_t>(m_Block.size())),
                  SND_OK);
    }
    void TearDown() override
    {
        // Taken down in reverse order of use: the player holds the reader and the system, so it
        // goes first, and the system goes before the base class removes the window and COM.
        CSndTrackPlayer::Destroy(m_pPlayer);
        m_Reader.Close();
        CSndSystem::Destroy(m_pSystem);
        SoundTest::TearDown();
    }
    // Runs a service step before each check, because tracks move on through Service and a bare
    // wait could see no progress. Answers false when the time runs out.
    template <typename F>
    bool ServiceUntil(F&& pred, DWORD ms = 15000)
    {
        return WaitUntil(
            [&] {
                m_pSystem->Service();
                return pred();
            },
            ms);
    }
    // Takes the track number, 0 to 3, not the id that Play hands out; the number is the low byte
    // of that id.
    uint32_t ControlState(uint32_t number) { return m_pPlayer->GetControl(number).GetStatus(); }

    CSndSystem* m_pSystem = nullptr;
    CSndFileReader m_Reader;
    std::vector<uint8_t> m_Block;
    CSndTrackPlayer* m_pPlayer = nullptr;
};

} // namespace

TEST_F(SndTrackPlayerTest, CreateChecksTheTrackCountAndTheSlotIsSingle)
{
    SND_TRACK_PLAYER_DESC desc = {0, 5, 0, 0};
    // The extra megabyte rules out a short block as the reason for the refusal, leaving the count
    // of five tracks.
    std::vector<uint8_t> block(CSndTrackPlayer::GetRequiredSize(&desc) + 0x100000);
    CSndTrackPlayer* other = nullptr;
    EXPECT_EQ(CSndTrackPlayer::Create(&other, m_pSystem, &desc, block.data(), uint32_t(block.size())),
              SND_ERR_ARGUMENT);
    desc.nTracks = 1;
    // One track is a valid count, so this fails only because the fixture's player already holds
    // the single slot.
    EXPECT_EQ(CSndTrackPlayer::Create(&other, m_pSystem, &desc, block.data(), uint32_t(block.size())), SND_ERR_TAKEN);
    EXPECT_EQ(other, nullptr);
}

TEST_F(SndTrackPlayerTest, AFifthPlayOnAllTracksTakesOverTheOneThatStartedFirst)
{
    SND_TRACK_PLAY_PARAMS params = {};
    params.stream.fVolume = 1.0f;
    params.stream.nLoopCount = -1; // ignored: tracks never loop
    uint32_t ids[5] = {};
    for (int i = 0; i < 4; ++i) {
        // Mask 0 stands for all tracks. Free tracks are used up before any is taken over, so the
        // four plays land on 0, 1, 2 and 3 in that order.
        ASSERT_EQ(m_pPlayer->Play(0, &m_Reader, 0, &params, &ids[i]), SND_OK);
        EXPECT_EQ(ids[i] & 0xFFu, uint32_t(i)) << "the lowest free track";
        m_pSystem->Service();
    }
    // All four must be sounding before the fifth play, so that it finds no free track and has to
    // take one over.
    ASSERT_TRUE(ServiceUntil([&] {
        for (uint32_t n = 0; n < 4; ++n)
            if (ControlState(n) != SND_STREAM_PLAYING)
                return false;
        return true;
    }));
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(ControlState(n) & SND_STREAM_LOOPING, 0u) << "tracks never loop";

    ASSERT_EQ(m_pPlayer->Play(0, &m_Reader, 0, &params, &ids[4]), SND_OK);
    EXPECT_EQ(ids[4] & 0xFFu, 0u) << "track 0 started first";
    // The low byte is 0 again but the rest of the id has changed. That is how a caller still
    // holding the old id is kept from changing the new sound, while the id of track 1 goes on
    // working.
    EXPECT_NE(ids[4], ids[0]);
    EXPECT_EQ(m_pPlayer->SetVolume(ids[0], 0.5f, 0), SND_ERR_ARGUMENT) << "the old id is stale";
    EXPECT_EQ(m_pPlayer->SetVolume(ids[1], 0.5f, 0), SND_OK);
    EXPECT_EQ(m_pPlayer->SetVolume(ids[1], 1.5f, 0), SND_ERR_ARGUMENT);

    // The next take-over on all tracks goes to track 1, now the oldest.
    uint32_t next = 0;
    ASSERT_EQ(m_pPlayer->Play(0, &m_Reader, 0, &params, &next), SND_OK);
    // Track 0 has just been restarted and is now the youngest, which makes track 1 the next in
    // line.
    EXPECT_EQ(next & 0xFFu, 1u);
    // A mask of track 3 alone takes track 3.
    ASSERT_EQ(m_pPlayer->Play(0x8, &m_Reader, 0, &params, &next), SND_OK);
    // Bit n of the mask selects track n, so 0x8 allows track 3 alone, even though track 2 has been
    // playing longer.
    EXPECT_EQ(next & 0xFFu, 3u);

    SND_TRACK_INFO info = {};
    ASSERT_EQ(m_pPlayer->GetTrackInfo(ids[4], &info, nullptr), SND_OK);
    EXPECT_EQ(info.nStatus & 0x1u, 0x1u);
    EXPECT_EQ(m_pPlayer->GetTrackInfo(ids[0], &info, nullptr), SND_ERR_ARGUMENT);

    ASSERT_EQ(m_pPlayer->StopGroups(0, 0), SND_OK);
    // A stop is not finished when StopGroups returns; the tracks reach status 0 over the following
    // service steps.
    ASSERT_TRUE(ServiceUntil([&] {
        for (uint32_t n = 0; n < 4; ++n) {
            SND_TRACK_INFO t = {};
            m_pPlayer->GetTrackInfoAt(n, &t, nullptr);
            if (t.nStatus != 0)
                return false;
        }
        return true;
    }));
    // All tracks share this one reader, so it becomes free only after the last of them has let go.
    EXPECT_FALSE(m_Reader.IsBusy());
}

TEST_F(SndTrackPlayerTest, AStopWithAFadeLongerThanThirtySecondsStillStopsTheTrack)
{
    SND_TRACK_PLAY_PARAMS params = {};
    params.stream.fVolume = 1.0f;
    uint32_t id = 0;
    // No service step may come between this play and the stop, or the play would already have been
    // handed on and a different path would be tested.
    ASSERT_EQ(m_pPlayer->Play(0x1, &m_Reader, 0, &params, &id), SND_OK);
    EXPECT_TRUE(m_Reader.IsBusy());
    // Stopped before the play was handed on: the track gives its reader up.
    EXPECT_EQ(m_pPlayer->Stop(id, 40000), SND_OK);
    EXPECT_FALSE(m_Reader.IsBusy());

    ASSERT_EQ(m_pPlayer->Play(0x2, &m_Reader, 0, &params, &id), SND_OK);
    EXPECT_EQ(m_pPlayer->StopGroups(0x2, 60000), SND_OK);
    EXPECT_FALSE(m_Reader.IsBusy());
    // The reader is free at once, but the track itself may need service steps to clear. Mask 0x2
    // is track number 1, hence the index here.
    ASSERT_TRUE(ServiceUntil([&] {
        SND_TRACK_INFO t = {};
        m_pPlayer->GetTrackInfoAt(1, &t, nullptr);
        return t.nStatus == 0;
    }));
}

TEST_F(SndTrackPlayerTest, Play3DSoundsAsAPlainStream)
{
    SND_TRACK_PLAY3D_PARAMS params = {};
    params.stream.fVolume = 0.5f;
    params.params3D.vPosition = {1, 2, 3, 0};
    params.params3D.fMinDistance = 1;
    params.params3D.fMaxDistance = 100;
    uint32_t id = 0;
    ASSERT_EQ(m_pPlayer->Play3D(0x4, &m_Reader, 0, &params, &id), SND_OK);
    EXPECT_EQ(id & 0xFFu, 2u);
    EXPECT_EQ(m_pPlayer->SetPan(id, 0.5f), SND_ERR_ARGUMENT) << "no pan on a 3-D track";
    // The 3-D values are still accepted on this track, although its buffer turns out below to have
    // no 3-D control.
    EXPECT_EQ(m_pPlayer->Set3DParams(id, &params.params3D, SND_3D_POSITION), SND_OK);
    ASSERT_TRUE(ServiceUntil([&] { return ControlState(2) == SND_STREAM_PLAYING; }));
    SND_TRACK_INFO info = {};
    SND_STREAM_PLAY_INFO source = {};
    ASSERT_EQ(m_pPlayer->GetTrackInfo(id, &info, &source), SND_OK);
    EXPECT_EQ(info.nStatus, 0x1u);
    EXPECT_FLOAT_EQ(info.fVolume, 0.5f);
    EXPECT_EQ(info.stream.nTotalFrames, Piece().frames);
    EXPECT_EQ(source.nLoopsLeft, 0);
    DWORD caps = 0;
    // GetCaps needs dwSize filled in beforehand. The flags are copied out so they can be checked
    // after the callback has returned.
    m_pPlayer->GetControl(2).GetStreamBuffer().Inspect([&](IDirectSoundBuffer8* b, uint32_t, uint32_t, uint32_t) {
        DSBCAPS c = {};
        c.dwSize = sizeof(c);
        if (b && b->GetCaps(&c) == DS_OK)
            caps = c.dwFlags;
    });
    EXPECT_EQ(caps & DSBCAPS_CTRL3D, 0u);

    // The track ends by itself (2 s, once) and is cleared.
    ASSERT_TRUE(ServiceUntil([&] { return m_pPlayer->GetTrackInfo(id, &info, nullptr) == SND_OK && info.nStatus == 0; }, 30000));
    // The reader is given back at the natural end too, without any stop call, and the id still
    // answers with status 0.
    EXPECT_FALSE(m_Reader.IsBusy());
}

}  // namespace CALYXO_TEST_FILE

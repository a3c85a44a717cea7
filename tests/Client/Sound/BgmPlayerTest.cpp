// The music player inside a started sound manager, on real stream players: requests, the loop
// rule of the two music modes, areas that keep the music, jingles with the fade of the area
// music, the music option and the world-entry music. The fades of the player run on the time
// steps the tests give; the streams play in real time.
#include "SoundFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace soundmgr_test;

class BgmPlayerTest : public SoundManagerTest {
protected:
    CBgmPlayer& Music() { return m_pManager->GetMusic(); }
    uint32_t MainState()
    {
        SND_STREAM_PLAY_INFO info = {};
        Music().GetMainPlayer()->GetPlayer()->GetPlayInfo(&info);
        return info.nState;
    }
    bool MainPlaying() { return (Music().GetMainPlayer()->GetPlayer()->GetStatus() & SND_STREAM_PLAYING) != 0; }
    bool SecondPlaying() { return (Music().GetSecondPlayer()->GetPlayer()->GetStatus() & SND_STREAM_PLAYING) != 0; }
    // Frame updates of `dt` seconds every 20 ms until pred holds or ms have passed.
    template <class F>
    bool UpdateUntil(F&& pred, DWORD ms, float dt = 0.02f)
    {
        const DWORD start = GetTickCount();
        while (!pred()) {
            if (GetTickCount() - start > ms)
                return false;
            m_pManager->Update(dt * 60.0f);
            m_pManager->Service();
            Sleep(20);
        }
        return true;
    }
    bool StartWithMode(int mode)
    {
        g_UserOptions.OptionBytes[kOptionMusicMode] = static_cast<uint8_t>(mode);
        g_UserOptions.OptionBytes[kOptionMusicVolume] = 50;
        return StartAndLoad();
    }
    // Enters area 101 and waits until its music (1) plays.
    bool AreaMusicPlays()
    {
        m_pManager->EnterArea(101);
        return UpdateUntil([&] { return MainPlaying() && Music().GetMainMusicId() == 1; }, 5000);
    }
};

} // namespace

TEST_F(BgmPlayerTest, ARepeatedRequestOnlyWaitsWhileANewOneFadesTheMusicOut)
{
    ASSERT_TRUE(StartWithMode(2));
    ASSERT_TRUE(AreaMusicPlays());
    EXPECT_EQ(Music().GetSlot(0), 1u);
    Music().PlaySlot3Music(1);
    EXPECT_TRUE(Music().HasPending());
    m_pManager->Service();
    Sleep(50);
    EXPECT_EQ(MainState() & SND_STREAM_FADING_OUT, 0u) << "the same music does not fade";
    EXPECT_TRUE(MainPlaying());

    Music().PlaySlot3Music(3);
    EXPECT_EQ(Music().GetLastRequested(), 3u);
    ASSERT_TRUE(UpdateUntil([&] { return Music().GetMainMusicId() == 3; }, 5000)) << "music 3 follows the fade";
    EXPECT_EQ(Music().GetCurrentSlot(), 3);
}

TEST_F(BgmPlayerTest, InModeOneTheAreaMusicFadesOutAtItsLoopAndStaysOff)
{
    ASSERT_TRUE(StartWithMode(1));
    ASSERT_TRUE(AreaMusicPlays());
    ASSERT_TRUE(UpdateUntil([&] { return Music().GetPasses() == 1; }, 8000)) << "the loop point was not seen";
    EXPECT_NE(MainState() & SND_STREAM_FADING_OUT, 0u);
    ASSERT_TRUE(UpdateUntil([&] { return !MainPlaying(); }, 6000)) << "the 3 s fade did not end";
    // It stays off.
    UpdateUntil([] { return false; }, 600);
    EXPECT_FALSE(MainPlaying());
    EXPECT_FALSE(Music().HasPending());
}

TEST_F(BgmPlayerTest, InModeTwoTheAreaMusicPlaysOnAndAreaNineNinetyEightKeepsIt)
{
    ASSERT_TRUE(StartWithMode(2));
    ASSERT_TRUE(AreaMusicPlays());
    // Music 1 is 3 s long with a 2 s loop: two loop points go by.
    UpdateUntil([] { return false; }, 5500);
    EXPECT_TRUE(MainPlaying());
    EXPECT_EQ(Music().GetPasses(), 0);
    EXPECT_EQ(MainState() & SND_STREAM_FADING_OUT, 0u);

    m_pManager->EnterArea(998);
    EXPECT_EQ(Music().GetArea(), 101u);
    EXPECT_EQ(Music().GetSlot(0), 1u);
    UpdateUntil([] { return false; }, 200);
    EXPECT_TRUE(MainPlaying());
    EXPECT_EQ(Music().GetMainMusicId(), 1u);
}

TEST_F(BgmPlayerTest, InModeTwoTheAreaMusicComesBackAfterATimeOfDayPiece)
{
    ASSERT_TRUE(StartWithMode(2));
    m_pManager->EnterArea(103);
    ASSERT_TRUE(UpdateUntil([&] { return MainPlaying() && Music().GetMainMusicId() == 1; }, 5000));
    m_pManager->SetDaytime(1);
    EXPECT_EQ(Music().GetSlot(1), 5u);
    ASSERT_TRUE(UpdateUntil([&] { return MainPlaying() && Music().GetMainMusicId() == 5; }, 5000));
    EXPECT_EQ(Music().GetCurrentSlot(), 1);
    // The piece fades out at its loop point; its slot empties and the area music is asked for
    // again.
    ASSERT_TRUE(UpdateUntil([&] { return Music().GetPasses() == 1; }, 8000)) << "the loop point was not seen";
    ASSERT_TRUE(UpdateUntil([&] { return MainPlaying() && Music().GetMainMusicId() == 1; }, 10000))
        << "the area music did not come back";
    EXPECT_EQ(Music().GetSlot(1), 0u);
    EXPECT_EQ(Music().GetCurrentSlot(), 0);
}

TEST_F(BgmPlayerTest, AJingleInFadeStateTwoReplacesThePieceAndKeepsTheMusicDown)
{
    ASSERT_TRUE(StartWithMode(2));
    ASSERT_TRUE(AreaMusicPlays());
    m_pManager->PlayJingle(3);
    EXPECT_EQ(Music().GetFadeState(), 1);
    // Steps of 1 s: the volume follows the fade's value at the start of each step, the step that
    // reaches the end sets its end value, and the step after it finds the fade ended.
    m_pManager->Update(60.0f);
    EXPECT_FLOAT_EQ(Music().GetMainVolume(), 0.5f);
    EXPECT_EQ(Music().GetFadeState(), 1);
    m_pManager->Update(60.0f);
    EXPECT_EQ(Music().GetMainVolume(), 0.0f);
    EXPECT_EQ(Music().GetFadeState(), 1);
    m_pManager->Update(60.0f);
    EXPECT_EQ(Music().GetFadeState(), 2);
    EXPECT_EQ(Music().GetMainVolume(), 0.0f);
    ASSERT_TRUE(UpdateUntil([&] { return SecondPlaying() && Music().GetSecondMusicId() == 3; }, 3000));

    m_pManager->PlayJingle(4);
    EXPECT_EQ(Music().GetFadeState(), 2);
    ASSERT_TRUE(UpdateUntil([&] { return SecondPlaying() && Music().GetSecondMusicId() == 4; }, 3000));
    EXPECT_EQ(Music().GetMainVolume(), 0.0f);
    ASSERT_TRUE(UpdateUntil([&] { return Music().GetFadeState() == 3; }, 5000)) << "the piece ended";
    m_pManager->Update(150.0f);
    m_pManager->Update(1.0f);
    EXPECT_EQ(Music().GetFadeState(), 0);
    EXPECT_FLOAT_EQ(Music().GetMainVolume(), 0.5f);
}

TEST_F(BgmPlayerTest, WithTheMusicOffAJingleDoesNothingAndTheMusicIsSilent)
{
    ASSERT_TRUE(StartWithMode(0));
    EXPECT_EQ(Music().GetMainVolume(), 0.0f);
    m_pManager->PlayJingle(3);
    EXPECT_EQ(Music().GetFadeState(), 0);
    UpdateUntil([] { return false; }, 300);
    EXPECT_FALSE(SecondPlaying());
    EXPECT_EQ(Music().GetSecondMusicId(), 0u);
}

TEST_F(BgmPlayerTest, WorldEntryMusicPlaysOnceAndAMissingPieceEmptiesItsSlot)
{
    ASSERT_TRUE(StartWithMode(2));
    m_pManager->PlaySlot3Music(77); // no such file
    EXPECT_EQ(Music().GetSlot(3), 77u);
    ASSERT_TRUE(UpdateUntil([&] { return !Music().HasPending(); }, 5000));
    EXPECT_EQ(Music().GetSlot(3), 0u);
    EXPECT_FALSE(MainPlaying());

    m_pManager->EnterWorldMusic();
    EXPECT_EQ(Music().GetSlot(4), kWorldEntryMusic);
    ASSERT_TRUE(UpdateUntil([&] { return MainPlaying() && Music().GetMainMusicId() == 2; }, 5000));
    EXPECT_EQ(Music().GetCurrentSlot(), 4);
    m_pManager->EnterWorldMusic();
    EXPECT_FALSE(Music().HasPending()) << "only once";
}

}  // namespace CALYXO_TEST_FILE

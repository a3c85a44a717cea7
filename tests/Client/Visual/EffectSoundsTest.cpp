// The effect-command task's sound operations on the program's started sound manager: a handle
// the manager no longer knows (its record freed when the sound ended or everything stopped)
// leaves every voice alone.
#include "Client/Sound/SoundFixture.h"
#include "Client/Visual/Effects/EffectSounds.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace soundmgr_test;

class EffectSoundsTest : public SoundManagerTest {
protected:
    // The operations forward to the program's own manager, which this fixture starts instead of
    // one of its own.
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pManager.reset();
        g_SoundManager.SetResourceManager(&m_Resources);
        void* window = m_pWindow->Handle();
        ASSERT_EQ(g_SoundManager.Start(&window), 1);
        ASSERT_NE(g_SoundManager.GetEffectManager(), nullptr) << "no sound device";
        g_SoundManager.LoadTables();
        m_bStarted = true;
    }
    void TearDown() override
    {
        if (m_bStarted) {
            g_SoundManager.Stop();
            m_Resources.ClearAll();
            g_SoundManager.Shutdown();
        }
        SoundManagerTest::TearDown();
    }
    void ServiceGlobal(int n = 3)
    {
        for (int i = 0; i < n; ++i) {
            g_SoundManager.Service();
            Sleep(10);
        }
    }
    bool PlayingGlobal(S_SOUND_PLAY* h)
    {
        uint32_t status = 0;
        return g_SoundManager.GetStatusLocked(h, status) && status != 0;
    }
    LONG BufferVolume(S_SOUND_PLAY* h)
    {
        LONG volume = 1;
        if (IDirectSoundBuffer8* buffer = g_SoundManager.GetEffectManager()->GetPlayer()->GetVoiceBuffer(h->nVoice, 0)) {
            buffer->GetVolume(&volume);
            buffer->Release();
        }
        return volume;
    }

    bool m_bStarted = false;
};

} // namespace

TEST_F(EffectSoundsTest, AHandleTheManagerNoLongerKnowsLeavesThePlayingVoiceAlone)
{
    ASSERT_TRUE(g_SoundManager.EnterArea(101)); // the banks of the looping ambience
    IEffectSounds& sounds = GetGameEffectSounds();
    S_SOUND_PLAY* live = static_cast<S_SOUND_PLAY*>(sounds.PlayLoop(kLoop));
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(sounds.HasVoice(live));
    ServiceGlobal();
    ASSERT_TRUE(PlayingGlobal(live));
    const LONG volume = BufferVolume(live);

    // What a freed record may still hold: the number of a voice that plays on (the library
    // hands the number out again).
    S_SOUND_PLAY stale = *live;
    EXPECT_FALSE(sounds.HasVoice(&stale));
    sounds.SetVolume(&stale, 0.25f);
    sounds.StopVoice(&stale);
    ServiceGlobal();
    Sleep(200);
    ServiceGlobal();
    EXPECT_TRUE(PlayingGlobal(live)) << "not stopped through the unknown handle";
    EXPECT_EQ(BufferVolume(live), volume) << "its volume not set through the unknown handle";

    // The known handle reaches it.
    sounds.SetVolume(live, 0.25f);
    ServiceGlobal();
    EXPECT_NE(BufferVolume(live), volume);
    sounds.StopVoice(live);
    ServiceGlobal();
    Sleep(200);
    ServiceGlobal();
    EXPECT_FALSE(PlayingGlobal(live));
}

}  // namespace CALYXO_TEST_FILE

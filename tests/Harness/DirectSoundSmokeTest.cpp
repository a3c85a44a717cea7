// DirectSound under Wine with the null ALSA output: a secondary buffer plays and its play
// position moves.
#include "Support/TestWindow.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

// Plays a looping one-second sine tone and polls until the play cursor leaves the offset it had
// before Play. The samples are written while the buffer is locked and still stopped.
TEST(DirectSoundSmoke, SecondaryBufferPlaysAndPositionAdvances)
{
    testing_support::TestWindow window(32, 32);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK) << "no sound output (ALSA null device missing?)";
    ASSERT_EQ(ds->SetCooperativeLevel(window.Handle(), DSSCL_PRIORITY), DS_OK);

    WAVEFORMATEX wf = {};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = 1;
    wf.nSamplesPerSec = 22050;
    wf.wBitsPerSample = 16;
    // One channel of 16 bits is 2 bytes a frame, and 22050 * 2 = 44100 bytes a second.
    wf.nBlockAlign = 2;
    wf.nAvgBytesPerSec = 44100;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    // Global focus keeps the buffer playing when the test window is not in front.
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = wf.nAvgBytesPerSec; // one second
    desc.lpwfxFormat = &wf;
    IDirectSoundBuffer* buf = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buf, nullptr), DS_OK);

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Locking the whole buffer from offset 0 leaves no wrapped part, so only p1 is filled: 44100 /
    // 2 = 22050 samples.
    ASSERT_EQ(buf->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    short* s = static_cast<short*>(p1);
    for (DWORD i = 0; i < n1 / 2; ++i)
        s[i] = static_cast<short>(8000 * std::sin(i * 0.1));
    ASSERT_EQ(buf->Unlock(p1, n1, p2, n2), DS_OK);

    DWORD play0 = 0, write0 = 0;
    ASSERT_EQ(buf->GetCurrentPosition(&play0, &write0), DS_OK);
    ASSERT_EQ(buf->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    EXPECT_EQ(buf->GetStatus(&status), DS_OK);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);

    DWORD play = play0;
    // Waits 50 * 20 ms, about a second, at the longest, and stops at the first movement.
    for (int i = 0; i < 50 && play == play0; ++i) {
        Sleep(20);
        buf->GetCurrentPosition(&play, nullptr);
    }
    EXPECT_NE(play, play0) << "play position did not move";
    buf->Stop();
    buf->Release();
    ds->Release();
}

}  // namespace CALYXO_TEST_FILE

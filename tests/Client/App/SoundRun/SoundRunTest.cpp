// The program's loop on the generated Data folder with sound: the world-entry music that the
// start-up asks for plays on the music player's main stream, its position advances and its
// DirectSound buffer holds the decoded music at the played position; the exit joins the sound
// thread and lets the sound device go. Without a sound device the loop runs on silently. A
// program of its own, so that the application starts in a fresh process as the real one does.
#include "Client/3D_Engine/Sound/SndDevicePlatform.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/Sound/SoundManager.h"
#include "tools/DataBuilder/SampleData.h"

#include <gtest/gtest.h>
#include <dsound.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The decoded PCM of a stream file.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> pcm;
    // The reader is declared before the source that reads through it, so it is destroyed after it.
    CSndFileReader reader;
    reader.OpenMemory(file.data(), static_cast<uint32_t>(file.size()));
    CSndVorbisSource source;
    // A file that does not open gives an empty result, which the caller's size check catches.
    if (source.Open(&reader, 0) != S_OK)
        return pcm;
    std::vector<uint8_t> chunk(8192);
    for (;;) {
        // The count goes in as the room in the chunk and comes back as the bytes delivered, so it
        // is set again for each read and just that many bytes are appended.
        uint32_t n = static_cast<uint32_t>(chunk.size());
        if (source.Read(chunk.data(), &n) != S_OK || n == 0)
            break;
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + n);
    }
    source.Close();
    return pcm;
}

// The idle hook watches the music from inside the running loop and stores what it sees in the
// members; the test reads them after Run has returned. m_Pcm and m_bSilent have to be set before
// Run.
class CSoundRunApp : public CBenchmarkApp {
public:
    explicit CSoundRunApp(std::wstring root) : m_Root(std::move(root)) {}

    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override { return "Calyxo Sound Run Test MainFrame"; }
    bool OpenIndexTables() override { return m_Files.OpenIndexTables(m_Root); }
    void SaveProfile() override {}
    // Kept so that a failed InitInstance can be printed with its code by the test.
    void ReportBootError(int code) override { m_nBootError = code; }

    BOOL OnIdleHook(LONG lCount) override
    {
        // The base does its idle work first, and its answer is returned on every path, so watching
        // does not change how the loop idles.
        const BOOL more = CBenchmarkApp::OnIdleHook(lCount);
        const DWORD now = GetTickCount();
        ++m_nIdleCalls;
        if (m_bSilent) {
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x00000100 it gives 512 ms.
            if (!m_bDone && now - m_dwCreated > 3000) {
                m_bDone = true;
                m_nThreadId = g_SoundManager.GetServiceThreadId();
                PostQuitMessage(0);
            }
            return more;
        }
        CBgmPlayer& music = g_SoundManager.GetMusic();
        qel2::CSoundStreamPlayer* main = music.GetMainPlayer();
        // The time limit turns music that does not start into failed expectations instead of an
        // endless run: the results not yet taken keep their initial values.
        if (!m_bDone && now - m_dwCreated > 15000) {
            m_bDone = true;
            PostQuitMessage(0);
        }
        // The hook can be called again after the quit message is posted; m_bDone keeps such a call
        // from sampling twice.
        if (m_bDone || !main || !main->GetPlayer())
            return more;
        SND_STREAM_PLAY_INFO info = {};
        main->GetPlayer()->GetPlayInfo(&info);
        const bool playing = (info.nState & SND_STREAM_PLAYING) && !(info.nState & SND_STREAM_ERROR);
        // A position beyond 0.05 shows that playback has moved off the start. The second sample
        // follows more than 700 ms later and is taken even if the music has stopped by then, so
        // that m_bStillPlaying can report it.
        if (!m_bFirstSeen && playing && music.GetMainMusicId() == 2 && info.fPosition > 0.05f) {
            m_bFirstSeen = true;
            m_dwFirst = now;
            m_fFirstPosition = info.fPosition;
        } else if (m_bFirstSeen && now - m_dwFirst > 700) {
            m_fLaterPosition = info.fPosition;
            m_bStillPlaying = playing && music.GetMainMusicId() == 2;
            // The id has to be taken while the loop runs, because the manager is expected to
            // report 0 after the exit.
            m_nThreadId = g_SoundManager.GetServiceThreadId();
            CheckBuffer(main);
            m_bDone = true;
            PostQuitMessage(0);
        }
        return more;
    }

    // Compares the bytes at the play cursor and before the write cursor with the decoded music.
    void CheckBuffer(qel2::CSoundStreamPlayer* main)
    {
        main->GetPlayer()->GetControl().GetStreamBuffer().Inspect(
            [&](IDirectSoundBuffer8* buffer, uint32_t readPos, uint32_t writeCursor, uint32_t) {
                if (!buffer)
                    return;
                DSBCAPS caps = {};
                // DirectSound requires the structure's size to be filled in before GetCaps.
                caps.dwSize = sizeof(caps);
                buffer->GetCaps(&caps);
                DWORD play = 0, write = 0;
                buffer->GetCurrentPosition(&play, &write);
                const uint32_t size = caps.dwBufferBytes;
                void* p1 = nullptr;
                void* p2 = nullptr;
                DWORD n1 = 0, n2 = 0;
                // With the entire-buffer flag and offset 0 the first region covers the whole ring,
                // so a ring offset is also an index into the copy. Copying lets the buffer be
                // unlocked before the comparison.
                if (FAILED(buffer->Lock(0, size, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER)))
                    return;
                std::vector<uint8_t> ring(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
                buffer->Unlock(p1, n1, p2, n2);
                m_nBufferBytes = size;
                // The played bytes are this far behind the next stream byte to be written.
                const uint32_t behind = (writeCursor + size - play) % size;
                const uint32_t compare = 2048;
                // Example: size 40000, play 39000, writeCursor 2000 gives behind 3000; with
                // readPos 50000 the played byte is stream byte 47000. At i = 1000 the ring index
                // wraps to 0 and is compared with stream byte 48000. Too small a readPos is left
                // out, as the subtraction below could wrap.
                if (readPos < behind + compare || readPos > m_Pcm.size())
                    return;
                const uint32_t streamAt = readPos - behind;
                // Set apart from the match, so that a check that returned early is not taken for a
                // mismatch.
                m_bComparedPlayed = true;
                m_bPlayedMatches = true;
                for (uint32_t i = 0; i < compare; ++i)
                    if (ring[(play + i) % size] != m_Pcm[streamAt + i])
                        m_bPlayedMatches = false;
            });
    }

    std::wstring m_Root;
    // The process id keeps test processes running at the same time from sharing a mutex.
    std::string m_Mutex = "Calyxo Sound Run Test Mutex " + std::to_string(GetCurrentProcessId());
    // Counts from construction, so the start-up uses up part of the hook's time limits.
    DWORD m_dwCreated = GetTickCount();
    DWORD m_dwFirst = 0;
    bool m_bDone = false;
    bool m_bFirstSeen = false;
    bool m_bStillPlaying = false;
    float m_fFirstPosition = 0.0f;
    float m_fLaterPosition = 0.0f;
    uint32_t m_nThreadId = 0;
    uint32_t m_nBufferBytes = 0;
    bool m_bComparedPlayed = false;
    bool m_bPlayedMatches = false;
    std::vector<uint8_t> m_Pcm;
    int m_nBootError = 0;
    bool m_bSilent = false;
    uint32_t m_nIdleCalls = 0;
};

} // namespace

TEST(SoundRun, WorldEntryMusicPlaysFromTheDataFolderAndTheExitJoinsTheSoundThread)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"calyxo-soundrun-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(root);
    std::string error;
    ASSERT_TRUE(tools::BuildSampleData(std::filesystem::path(root).string(), error)) << error;
    {
        // The inner scope destroys the application before its data folder is removed.
        CSoundRunApp app(root);
        std::vector<uint8_t> file;
        {
            // A file manager of its own fetches the reference music and is gone before the
            // application opens the same tables.
            CFileDataManager files;
            ASSERT_TRUE(files.OpenIndexTables(root));
            CSizedInputStream* s = files.Open(0x06010002);
            ASSERT_NE(s, nullptr);
            file.resize(s->GetSize());
            s->Read(file.data(), 0, static_cast<uint32_t>(file.size()));
            files.Close(s);
        }
        app.m_Pcm = Decode(file);
        ASSERT_GT(app.m_Pcm.size(), 100000u);
        app.m_hInstance = GetModuleHandle(nullptr);
        ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
        app.Run();
        EXPECT_TRUE(app.m_bFirstSeen) << "music 2 never played on the main stream";
        EXPECT_TRUE(app.m_bStillPlaying);
        EXPECT_GT(app.m_fLaterPosition, app.m_fFirstPosition);
        EXPECT_GT(app.m_nBufferBytes, 0u);
        EXPECT_TRUE(app.m_bComparedPlayed);
        EXPECT_TRUE(app.m_bPlayedMatches) << "the buffer does not hold the decoded music where it plays";
        ASSERT_NE(app.m_nThreadId, 0u);
        // If the thread can no longer be opened it has ended; if it can, the zero wait succeeds
        // only when it has already finished.
        HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, app.m_nThreadId);
        if (thread) {
            EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the sound thread still runs";
            CloseHandle(thread);
        }
        EXPECT_EQ(g_SoundManager.GetServiceThreadId(), 0u);
        EXPECT_EQ(qel2::CSoundDevice::Get(0), nullptr) << "the sound device was not released";
        EXPECT_EQ(g_SoundManager.GetSystem(), nullptr);
    }
    std::filesystem::remove_all(root);
}

// A machine whose sound device does not open: the run goes on without sound.
class CNoSoundDevice : public ISndDevicePlatform {
public:
    HRESULT CreateDevice(const GUID*, IDirectSound8** out) override
    {
        *out = nullptr;
        // A failure code together with the null pointer makes the start-up take its path without
        // sound.
        return DSERR_NODRIVER;
    }
};

TEST(SoundRun, WithoutASoundDeviceTheProgramRunsSilently)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"calyxo-silentrun-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(root);
    std::string error;
    ASSERT_TRUE(tools::BuildSampleData(std::filesystem::path(root).string(), error)) << error;
    // Declared outside the application's scope, because the platform setter is given its address.
    CNoSoundDevice noDevice;
    SndSetDevicePlatform(&noDevice);
    {
        CSoundRunApp app(root);
        app.m_bSilent = true;
        app.m_hInstance = GetModuleHandle(nullptr);
        ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
        app.Run();
        // Shows that the hook reached its time limit and read the thread id; m_nThreadId starts at
        // 0, so its check below depends on this.
        EXPECT_TRUE(app.m_bDone);
        EXPECT_GT(app.m_nIdleCalls, 10u) << "the loop ran";
        EXPECT_EQ(app.m_nThreadId, 0u) << "no sound thread without sound";
        EXPECT_EQ(g_SoundManager.GetSystem(), nullptr);
        EXPECT_EQ(qel2::CSoundDevice::Get(0), nullptr);
    }
    // Withdraws the pointer before the local object goes out of scope.
    SndSetDevicePlatform(nullptr);
    std::filesystem::remove_all(root);
}

}  // namespace CALYXO_TEST_FILE

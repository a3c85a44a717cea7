#pragma once
// The sound manager against the real sound library: an engine system, a Data folder with the
// sample banks and short test music, the manager's tables written for the tests, a resource
// manager with the sound builders, and a world with one camera and two actors.
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Sound/SoundManager.h"
#include "Client/Sound/SoundResources.h"
#include "Client/Sound/SoundWorld.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/3D_Engine/Sound/SoundFixtures.h"
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"
#include "tools/DataWriters/Tables/SoundTableWriters.h"
#include "tools/DataWriters/SoundWriters.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace soundmgr_test {

// Sound ids of the test settings table.
enum : uint32_t {
    kPlain = 1001,      // bank 2, max 10000
    kKept = 1002,       // bank 2, max 10000, persistent
    kLoop = 1003,       // bank 3 (the looping ambience), max 10000, persistent
    kInterface = 102,   // bank 1
    kRemapped = 1005,   // bank 5 (its longest sound), a bank of the remap list
    kFar = 1006,        // bank 2, max 70000
    kActorBase = 2001,  // 2001..2025: bank 2, max 10000
};
constexpr uint32_t kOwnActor = 7;
constexpr uint32_t kOtherActor = 8;
constexpr uint32_t kReplayedOwnId = 0x01000001;

class CFakeWorld : public ISoundWorld {
public:
    int GetCameraIndex() override { return m_nCamera; }
    bool GetCamera(int index, S_VECTOR4& eye, S_VECTOR4& target) override
    {
        if (index != 0 || !m_bCamera)
            return false;
        eye = m_vEye;
        target = m_vTarget;
        return true;
    }
    bool FindActorPosition(uint32_t id, S_VECTOR4& position) override
    {
        const auto it = m_Actors.find(id);
        if (it == m_Actors.end())
            return false;
        position = it->second;
        return true;
    }
    uint32_t GetOwnPlayerId() override { return kOwnActor; }
    uint32_t GetReplayPlayerId() override { return kReplayedOwnId; }
    bool GetOwnPlayerState(uint32_t& word) override
    {
        word = 0;
        return true;
    }

    int m_nCamera = 0;
    bool m_bCamera = true;
    S_VECTOR4 m_vEye = {0, 0, 0, 1};
    S_VECTOR4 m_vTarget = {0, 0, 1000, 1};
    std::map<uint32_t, S_VECTOR4> m_Actors = {{kOwnActor, {0, 0, 300, 1}}, {kOtherActor, {200, 0, 300, 1}}};
};

inline uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline tools::S_SOUND_RECORD_DESC Sound(uint32_t id, uint32_t bank, uint32_t index, uint32_t minD, uint32_t maxD,
                                        uint32_t persistent)
{
    tools::S_SOUND_RECORD_DESC s;
    s.nKey = id;
    const uint32_t words[7] = {bank, index, minD, maxD, FloatBits(0.0f), FloatBits(0.0f), persistent};
    for (int w = 0; w < 7; ++w)
        for (int b = 0; b < 4; ++b)
            s.data[4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    return s;
}

// Writes the test Data folder once per process.
inline const std::wstring& TestDataFolder()
{
    static const std::wstring* root = [] {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        auto* path = new std::wstring(std::wstring(temp) + L"calyxo-soundmgr-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(*path);
        tools::CDataFolderWriter samples("");
        tools::AddSampleSounds(samples);
        tools::CDataFolderWriter writer(std::filesystem::path(*path).string());
        for (uint32_t id : {0x06000100u, 0x06000101u, 0x06000102u, 0x06000103u})
            writer.AddFile(id, *samples.FindFile(id));
        // Music 1: 3 s at 48 kHz with a 2 s loop; 2: the sample world-entry music; 3 and 4:
        // short pieces for the second stream; 5: a 2 s time-of-day piece looped from its start.
        std::string error;
        auto music = [&](uint32_t id, double seconds, double hz, uint32_t loopStart, uint32_t rate = 22050) {
            std::vector<uint8_t> ogg;
            const uint32_t frames = static_cast<uint32_t>(seconds * rate);
            tools::EncodeOggVorbis(sound_test::Tone(frames, 2, rate, hz, 6000), 2, rate, 0.3f, ogg, error);
            writer.AddLooseFile(id, "sound/test_" + std::to_string(id & 0xFF) + ".stm",
                                tools::WriteStreamFile(ogg, loopStart, 0));
        };
        music(0x06010001, 3.0, 330, 48000, 48000);
        writer.AddLooseFile(0x06010002, "sound/world_entry.stm", *samples.FindFile(0x06010002));
        music(0x06010003, 0.6, 660, 0);
        music(0x06010004, 0.6, 880, 0);
        music(0x06010005, 2.0, 550, 0);
        // Banks: 1 interface (row 0), 2 world (row 1), 3 world (row 2), 4 none, 5 interface on
        // row 3 column 1 (remapped to row 12 column 0 for the own player).
        writer.AddFile(0x06000002, tools::BuildBankRecordTable({{0, 0, 0, 0},
                                                                {0x100, 0x101, 0, 0},
                                                                {0x102, 0x103, 1, 0},
                                                                {0x102, 0x103, 2, 0},
                                                                {0, 0, 0, 0},
                                                                {0x100, 0x101, 3, 1}}));
        writer.AddFile(0x06000003, tools::BuildBankSetTable({{0, {}}, {101, {2, 3, 5}}, {102, {2}}}));
        writer.AddFile(0x06000004, tools::BuildVolumeGroupTable({{1, {0}}, {2, {1}}, {3, {2}}, {4, {}}, {5, {3}}, {6, {}}}));
        // Area 103 is of kind 1: music 5 by day, none by night.
        writer.AddFile(0x0404000F, tools::BuildAreaMusicTable(
                                       {{101, 1, 1, 3, 1, 0, 0}, {102, 1, 0, 0, 0, 4, 0}, {103, 1, 5, 0, 0, 1, 0}}));
        std::vector<tools::S_SOUND_RECORD_DESC> sounds = {
            Sound(kPlain, 2, 0, 100, 10000, 0),    Sound(kKept, 2, 0, 100, 10000, 1),
            Sound(kLoop, 3, 1, 100, 10000, 1),     Sound(kInterface, 1, 0, 100, 3000, 0),
            Sound(kRemapped, 5, 3, 100, 10000, 0), Sound(kFar, 2, 0, 100, 70000, 0)};
        for (uint32_t i = 0; i < 25; ++i)
            sounds.push_back(Sound(kActorBase + i, 2, 0, 100, 10000, 0));
        writer.AddFile(0x06000001, tools::BuildSoundSet(0, sounds,
                                                        {{0, {{60, FloatBits(1.0f), 8}}},
                                                         {1, {{40, FloatBits(0.8f), 40}}},
                                                         {2, {{20, FloatBits(0.5f), 40}}}}));
        writer.AddFile(0x06000005, tools::BuildMrt({{0x00010001u, 1}}));
        writer.Finish(error);
        return path;
    }();
    return *root;
}

// A started manager with its tables loaded.
class SoundManagerTest : public sound_test::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        SetDefaultStartupSwitches();
        ResetUserOptions();
        m_EngineBlock.assign(64u << 20, 0);
        m_pEngine = qel2::CDX9System::Create(m_EngineBlock.data(), static_cast<uint32_t>(m_EngineBlock.size()));
        ASSERT_NE(m_pEngine, nullptr);
        ASSERT_TRUE(m_Files.OpenIndexTables(TestDataFolder()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        m_Factories.soundHeaders.SetBuilder(BuildSoundBankHeader);
        m_Factories.soundData.SetBuilder(BuildSoundBankData);
        m_Factories.world.SetBuilder(BuildStreamSetResource);
        m_Factories.RegisterAll(m_Resources);
        m_pOldWorld = InstallSoundWorld(&m_World);
        m_pManager = std::make_unique<CSoundManager>();
        m_pManager->SetResourceManager(&m_Resources);
    }
    void TearDown() override
    {
        if (m_pManager) {
            m_pManager->Stop();
            m_Resources.ClearAll();
            m_pManager->Shutdown();
            m_pManager.reset();
        }
        EXPECT_EQ(qel2::CSoundDevice::Get(0), nullptr) << "every sound object went with the device";
        InstallSoundWorld(m_pOldWorld);
        m_Resources.Shutdown();
        if (m_pEngine)
            m_pEngine->Release();
        SoundTest::TearDown();
    }

    // Start and tables; false when the machine has no sound device.
    bool StartAndLoad()
    {
        void* window = m_pWindow->Handle();
        EXPECT_EQ(m_pManager->Start(&window), 1);
        if (!m_pManager->GetEffectManager())
            return false;
        m_pManager->LoadTables();
        return true;
    }
    CSndEffectPlayer* Player() { return m_pManager->GetEffectManager()->GetPlayer(); }
    bool Playing(S_SOUND_PLAY* h)
    {
        uint32_t status = 0;
        return h && m_pManager->GetStatusLocked(h, status) && status != 0;
    }
    // Runs the service step a few times, as the sound thread does per frame.
    void Service(int n = 3)
    {
        for (int i = 0; i < n; ++i) {
            m_pManager->Service();
            Sleep(10);
        }
    }

    std::vector<uint8_t> m_EngineBlock;
    qel2::CDX9System* m_pEngine = nullptr;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    S_RESOURCE_FACTORIES m_Factories;
    CFakeWorld m_World;
    ISoundWorld* m_pOldWorld = nullptr;
    std::unique_ptr<CSoundManager> m_pManager;
};

} // namespace soundmgr_test

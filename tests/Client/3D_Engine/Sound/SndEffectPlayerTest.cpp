// The effect player's voices against Wine's DirectSound: buffer contents, conversions read
// back, row limits and stealing, handles, fades and mute, and refused bank data.
#include "Client/3D_Engine/Sound/SndAdpcm.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/3D_Engine/Sound/SndUnits.h"
#include "SoundFixtures.h"
#include "tools/DataWriters/SoundWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using sound_test::GuardedBytes;
using sound_test::SoundTest;
using sound_test::Tone;

namespace {

// Drives CSndEffectPlayer through a CSndSystem and reads back what its DirectSound buffers hold.
// The fixture creates the system; a test then makes a player, sets a bank, starts voices and calls
// Service, the step at which pending starts, setter changes and fades take effect. Banks are
// handed over as pointers, so a TestBank has to live as long as its payloads are in use. Where the
// outcome depends on time or on the device, a tick function or a derived platform object stands
// in, so that a test can pick exact ticks, cursors or a lost buffer.
uint32_t g_nFakeTick = 0;
// Installed with SndSetTickSource, so a fade moves only when the test changes the global. Steps at
// chosen ticks then give exact volumes.
uint32_t FakeTick()
{
    return g_nFakeTick;
}

// A bank pair made by the writer, its payloads flush against no-access pages.
class TestBank {
public:
    // Goes through the bank writer, so a bank it rejects shows up here with the writer's message
    // rather than later as a voice that does not start.
    explicit TestBank(const tools::S_SOUND_BANK& bank)
    {
        std::string error;
        EXPECT_TRUE(tools::WriteSoundBankPayloads(bank, m_Header, m_Data, error)) << error;
        Guard();
    }
    // Takes finished payload bytes without any check, which lets a test hand over patched ones.
    TestBank(std::vector<uint8_t> header, std::vector<uint8_t> data) : m_Header(std::move(header)), m_Data(std::move(data))
    {
        Guard();
    }
    // The pointers lead into the guarded copies owned by this object and are valid no longer than
    // it is.
    SND_BANK_PAIR Pair() const { return {m_pHeader->Data(), m_pData->Data(), m_pHeader->Size(), m_pData->Size()}; }
    const std::vector<uint8_t>& Header() const { return m_Header; }
    const std::vector<uint8_t>& Data() const { return m_Data; }

private:
    // Must run once the two vectors have their final content, because the guarded copies are made
    // from them here. A read past the end of a payload then faults instead of passing unnoticed.
    void Guard()
    {
        m_pHeader = std::make_unique<GuardedBytes>(m_Header);
        m_pData = std::make_unique<GuardedBytes>(m_Data);
    }
    std::vector<uint8_t> m_Header, m_Data;
    std::unique_ptr<GuardedBytes> m_pHeader, m_pData;
};

// The priority decides which voices give way when a row or the slot pool is full. Flag 1 is what
// SetLoopingBank uses to get a loop-streamed sound.
tools::S_SOUND_ENTRY Sound(std::vector<tools::S_SOUND_LAYER> layers, uint8_t priority = 0, uint8_t flags = 0)
{
    tools::S_SOUND_ENTRY s;
    s.nPriority = priority;
    s.nFlags = flags;
    s.layers = std::move(layers);
    return s;
}

// Takes the layer by value, so the caller's copy keeps its flags. The assignment replaces the
// flags already set rather than adding to them.
tools::S_SOUND_LAYER Looping(tools::S_SOUND_LAYER l)
{
    l.nFlags = 1;
    return l;
}

class SndEffectPlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        m_pSystem = CreateSystem(Desc());
        ASSERT_NE(m_pSystem, nullptr);
    }
    void TearDown() override
    {
        // The player goes first because it was created on the system. Both pointers are tested,
        // since not each test makes a player and SetUp may have stopped at its assertion.
        if (m_pPlayer)
            CSndEffectPlayer::Destroy(m_pPlayer);
        if (m_pSystem)
            CSndSystem::Destroy(m_pSystem);
        SoundTest::TearDown();
    }

    // The description gives a table of four rows by four banks, so index 4 is the first refused
    // one in either direction. Slots are counted per layer: a sound of three layers needs three of
    // them.
    void MakePlayer(uint32_t slots = 32, uint32_t voices2D = 8, uint32_t voices3D = 8)
    {
        SND_EFFECT_PLAYER_DESC d = {0, 4, 4, slots, voices2D, voices3D};
        // The player lives inside this block, which the fixture owns. The vector must not be
        // resized while the player exists.
        m_PlayerBlock.assign(CSndEffectPlayer::GetRequiredSize(&d), 0);
        ASSERT_EQ(CSndEffectPlayer::Create(&m_pPlayer, m_pSystem, &d, m_PlayerBlock.data(),
                                           static_cast<uint32_t>(m_PlayerBlock.size())),
                  SND_OK);
    }

    // Expects success even where the sound is refused later, because limits and bank data are
    // judged in Service. A refused start shows as status 0 after that step.
    uint32_t Play(uint8_t sound, float volume = 1.0f, float pitch = 0.0f, float pan = 0.0f, uint8_t row = 0)
    {
        SND_PLAY_PARAMS p = {row, 0, sound, 60, volume, pitch, pan};
        uint32_t h = 0;
        EXPECT_EQ(m_pPlayer->Play(&p, &h), SND_OK);
        return h;
    }

    uint32_t Status(uint32_t h)
    {
        // The preset is none of the values the tests look for, so a call that leaves it unwritten
        // is noticed. The tests meet 0 for ended or refused, 1 for playing and 3 for a start still
        // pending.
        uint32_t s = 0xFF;
        m_pPlayer->GetStatus(h, &s);
        return s;
    }

    // The bytes of a voice's buffer, read back through Lock.
    std::vector<uint8_t> BufferBytes(uint32_t h, uint32_t layer = 0)
    {
        // The returned buffer carries a reference that has to be released. A voice that never
        // started or has ended gives null, which becomes an empty vector here.
        IDirectSoundBuffer8* b = m_pPlayer->GetVoiceBuffer(h, layer);
        std::vector<uint8_t> out;
        if (!b)
            return out;
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // Locking the entire buffer from offset 0 yields one unbroken span, so only the first
        // pointer is copied. Both spans still go back to Unlock.
        if (SUCCEEDED(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER))) {
            out.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
            b->Unlock(p1, n1, p2, n2);
        }
        b->Release();
        return out;
    }

    LONG Volume(uint32_t h, uint32_t layer = 0)
    {
        IDirectSoundBuffer8* b = m_pPlayer->GetVoiceBuffer(h, layer);
        // DirectSound volumes run from -10000 to 0, so 1 cannot be mistaken for a volume when
        // there is no buffer.
        LONG v = 1;
        if (b) {
            b->GetVolume(&v);
            b->Release();
        }
        return v;
    }

    // Sets bank (0, 0) to one looping sound that loop-streams: 4410 frames at 44.1 kHz with the
    // loop from frame 1000, so loop 6820 bytes, data 8820 bytes, lead-in 4820 bytes and buffer
    // 13640 bytes (two loops). Returns its samples.
    std::vector<int16_t> SetLoopingBank()
    {
        std::vector<int16_t> samples(4410);
        // The intro is raised by 20000 so that its bytes differ from the loop's: sample 999 is
        // 22997 and sample 1000 is 3000. The largest value, 22997, still fits 16 bits.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(i * 3 + (i < 1000 ? 20000 : 0));
        tools::S_SOUND_LAYER layer = Looping(tools::MakePcmLayer(samples, 1, 44100));
        layer.nLoopStart = 1000;
        tools::S_SOUND_BANK bank;
        bank.sounds.push_back(Sound({layer}, 0, 1));
        // Kept in a member because the player goes on reading the payloads after this helper
        // returns.
        m_pBank = std::make_unique<TestBank>(bank);
        const SND_BANK_PAIR pair = m_pBank->Pair();
        EXPECT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);
        return samples;
    }

    CSndSystem* m_pSystem = nullptr;
    CSndEffectPlayer* m_pPlayer = nullptr;
    std::vector<uint8_t> m_PlayerBlock;
    std::unique_ptr<TestBank> m_pBank;
};

// Copies the samples in host byte order, which is little-endian on Windows, to compare them with
// raw buffer bytes.
std::vector<uint8_t> LeBytes(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> out(s.size() * 2);
    std::memcpy(out.data(), s.data(), out.size());
    return out;
}

} // namespace

TEST(SndUnits, ConversionsTruncateTowardZeroAndClamp)
{
    struct Case {
        float x;
        int32_t volume, pan;
    };
    // Volume is 2000 x log10(x): 0.5 gives -602.06, cut to -602, while 0.000005 would give -10602
    // and is held at -10000. Pan is -2000 x log10(1 - |x|) with the sign of x: 0.25 gives 249.9,
    // cut to 249.
    const Case cases[] = {
        // 0.1f lies just above 0.1, so its logarithm truncates to -1999.
        {1.0f, 0, 10000},   {0.5f, -602, 602},     {0.25f, -1204, 249}, {0.1f, -1999, 91},
        {0.0f, -10000, 0},  {0.000005f, -10000, 0}, {-0.5f, -10000, -602}, {-1.0f, -10000, -10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SndVolumeToHundredths(c.x), c.volume) << c.x;
        EXPECT_EQ(SndPanToDirectSound(c.x), c.pan) << c.x;
    }
    // The factor is 4096 x 2^pitch, so 4096 leaves the rate alone. Pitches above 1 are held there,
    // which is why 5 gives the same 8192 as 1.
    EXPECT_EQ(SndPitchToFactor(0.0f), 4096u);
    EXPECT_EQ(SndPitchToFactor(1.0f), 8192u);
    EXPECT_EQ(SndPitchToFactor(-2.0f), 1024u);
    EXPECT_EQ(SndPitchToFactor(5.0f), 8192u);
    EXPECT_EQ(SndPitchToFactor(-1.0f), 2048u);
    // 22050 x 1024 / 4096 is 5512.5, cut to 5512.
    EXPECT_EQ(SndFrequency(1024, 22050), 5512u);

    SND_FADE f = {0, 0, 1.0f, 1.0f, 1.0f, 0};
    SndFadeStart(f, 0.0f, 1000);
    // A new fade has no start tick yet, so a step neither moves it nor reports a change. The test
    // fills in the start by hand: from 100, tick 600 is 500 of 1000 ms and gives 0.5.
    EXPECT_FALSE(SndFadeStep(f, 50)) << "start pending";
    f.nStart = 100;
    f.bStartPending = 0;
    EXPECT_TRUE(SndFadeStep(f, 600));
    EXPECT_FLOAT_EQ(f.fCurrent, 0.5f);
    // 1100 ms have passed by now, more than the 1000 asked for, so the value stops at its target
    // and the duration drops to 0, which marks the fade as finished.
    EXPECT_TRUE(SndFadeStep(f, 1200));
    EXPECT_EQ(f.fCurrent, 0.0f);
    EXPECT_EQ(f.nDuration, 0u);
}

TEST_F(SndEffectPlayerTest, PcmAndAdpcmBuffersHoldTheLayerSamples)
{
    MakePlayer();
    const std::vector<int16_t> mono = Tone(2205, 1, 22050, 440.0);
    const std::vector<int16_t> stereo = Tone(3000, 2, 22050, 300.0);
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({tools::MakePcmLayer(mono, 1, 22050)}));
    bank.sounds.push_back(Sound({tools::MakeAdpcmLayer(stereo, 2, 22050, 505)}));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);

    const uint32_t pcm = Play(0);
    const uint32_t adpcm = Play(1);
    EXPECT_EQ(Status(pcm), 3u) << "start pending";
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(pcm), 1u);
    EXPECT_EQ(BufferBytes(pcm), LeBytes(mono));

    std::vector<int16_t> decoded(3000 * 2);
    // Encoding the same tone with the same block length again gives the bytes the bank holds. 3000
    // frames are five blocks of 505 and a last one of 475, so a partly used block is covered too.
    const tools::S_SOUND_LAYER layer = tools::MakeAdpcmLayer(stereo, 2, 22050, 505);
    ASSERT_EQ(DecodeImaAdpcm(2, 3000, 505, layer.samples.data(), decoded.data()), 1);
    EXPECT_EQ(BufferBytes(adpcm), LeBytes(decoded));

    int32_t length = 0;
    EXPECT_EQ(m_pPlayer->GetSoundLength(0, 0, 0, 0, &length), SND_OK);
    // 2205 frames at 22050 Hz last 100 ms.
    EXPECT_EQ(length, 100);
    EXPECT_EQ(m_pPlayer->GetSoundLength(0, 0, 0, 0, nullptr), SND_ERR_ARGUMENT);
}

TEST_F(SndEffectPlayerTest, LoopStreamingPlaysTheIntroOnceThenOnlyTheLoop)
{
    MakePlayer();
    const std::vector<int16_t> samples = SetLoopingBank();

    const uint32_t h = Play(0);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    const std::vector<uint8_t> data = LeBytes(samples);
    // The intro of 1000 mono 16-bit frames is 2000 bytes; the loop is the 6820 bytes after it.
    const std::vector<uint8_t> loop(data.begin() + 2000, data.end());
    std::vector<uint8_t> first = BufferBytes(h);
    ASSERT_EQ(first.size(), 13640u);
    // After the first fill the buffer holds 4820 bytes from the start of the loop, then the 2000
    // intro bytes, then the whole loop. Overwriting the intro with loop bytes 4820 to 6819 leaves
    // exactly two loops end to end.
    EXPECT_TRUE(std::equal(loop.begin(), loop.begin() + 4820, first.begin())) << "lead-in is loop material";
    EXPECT_EQ(m_pPlayer->GetVoiceBytesToStream(h, 0), 2000u);

    int32_t length = 0;
    EXPECT_EQ(m_pPlayer->GetSoundLength(0, 0, 0, 0, &length), SND_OK);
    // A looping sound has no end, which is reported as -1.
    EXPECT_EQ(length, -1);

    // The buffer plays in real time, and the intro can be overwritten only once the play cursor
    // has left it. The wait gives up after 2000 rounds of at least 5 ms.
    for (int i = 0; i < 2000 && m_pPlayer->GetVoiceBytesToStream(h, 0) > 0; ++i) {
        Sleep(5);
        m_pSystem->Service();
    }
    ASSERT_EQ(m_pPlayer->GetVoiceBytesToStream(h, 0), 0u) << "the play cursor never passed the intro";
    const std::vector<uint8_t> after = BufferBytes(h);
    ASSERT_EQ(after.size(), 13640u);
    for (size_t q = 0; q < after.size(); ++q)
        ASSERT_EQ(after[q], loop[q % loop.size()]) << "byte " << q << " is not loop material";
    EXPECT_EQ(Status(h), 1u);
}

TEST_F(SndEffectPlayerTest, PitchVolumeAndPanReadBackAsConverted)
{
    MakePlayer();
    tools::S_SOUND_LAYER layer = Looping(tools::MakePcmLayer(Tone(22050, 1, 22050, 200.0), 1, 22050));
    // The layer's offsets are added after the conversion and the sum is clamped again. Volume 0.5
    // gives -602 - 300 = -902, volume 0 stays at -10000, pan 1.0 stays at 10000 and pan -1.0
    // becomes -9800.
    layer.nVolumeOffset = -300;
    layer.nPanOffset = 200;
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({layer}));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);

    struct Case {
        float volume, pitch, pan;
        LONG dsVolume, dsPan;
        DWORD frequency;
    };
    // The last rate shows the rounding: pitch 0.5 gives the factor 5792, cut from 5792.6, and
    // 22050 x 5792 / 4096 is 31180 after the cut.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, -300, 200, 22050},   {0.5f, 1.0f, 0.5f, -902, 802, 44100},
        {0.25f, -2.0f, -0.5f, -1504, -402, 5512}, {0.0f, -1.0f, 1.0f, -10000, 10000, 11025},
        {1.0f, 0.5f, -1.0f, -300, -9800, 31180},
    };
    for (const Case& c : cases) {
        const uint32_t h = Play(0, c.volume, c.pitch, c.pan);
        ASSERT_EQ(m_pSystem->Service(), SND_OK);
        IDirectSoundBuffer8* buf = m_pPlayer->GetVoiceBuffer(h, 0);
        ASSERT_NE(buf, nullptr);
        LONG v = 0, pan = 0;
        DWORD freq = 0;
        buf->GetVolume(&v);
        buf->GetPan(&pan);
        buf->GetFrequency(&freq);
        EXPECT_EQ(v, c.dsVolume) << "volume " << c.volume;
        EXPECT_EQ(pan, c.dsPan) << "pan " << c.pan;
        EXPECT_EQ(freq, c.frequency) << "pitch " << c.pitch;

        // The same values through the setters reach the buffer at the next step.
        ASSERT_EQ(m_pPlayer->SetPitch(h, 0.0f), SND_OK);
        // Neutral values go in first, so the case's own values are a real change afterwards and
        // cannot match just because the buffer still held them from the start.
        ASSERT_EQ(m_pPlayer->SetVolume(h, 1.0f), SND_OK);
        ASSERT_EQ(m_pPlayer->SetPan(h, 0.0f), SND_OK);
        ASSERT_EQ(m_pSystem->Service(), SND_OK);
        ASSERT_EQ(m_pPlayer->SetPitch(h, c.pitch), SND_OK);
        ASSERT_EQ(m_pPlayer->SetVolume(h, c.volume), SND_OK);
        ASSERT_EQ(m_pPlayer->SetPan(h, c.pan), SND_OK);
        ASSERT_EQ(m_pSystem->Service(), SND_OK);
        buf->GetVolume(&v);
        buf->GetPan(&pan);
        buf->GetFrequency(&freq);
        EXPECT_EQ(v, c.dsVolume);
        EXPECT_EQ(pan, c.dsPan);
        EXPECT_EQ(freq, c.frequency);
        buf->Release();
        // Ends the voice and gives up its handle, so that the next case does not run with this one
        // still sounding.
        m_pPlayer->Stop(h, 0, 0);
        m_pPlayer->ReleaseHandle(h);
    }
    // Handle 1 has an empty upper half, which an issued handle does not have. The argument error
    // therefore shows that the range is checked before the handle.
    EXPECT_EQ(m_pPlayer->SetVolume(1, 1.5f), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetPitch(1, 1.5f), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetPan(1, -1.5f), SND_ERR_ARGUMENT);
}

TEST_F(SndEffectPlayerTest, RowLimitEndsTheOldestLowestOrRefusesALowerStart)
{
    MakePlayer();
    const tools::S_SOUND_LAYER layer = Looping(tools::MakePcmLayer(Tone(22050, 1, 22050, 200.0), 1, 22050));
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({layer}, 5));
    bank.sounds.push_back(Sound({layer}, 4));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);
    // The mask passed with the parameters says which field to take; here it is the voice limit of
    // two.
    const SND_ROW_PARAMS limit = {0, 2, 1.0f};
    ASSERT_EQ(m_pPlayer->SetRowParams(0, &limit, SND_ROW_LIMIT), SND_OK);

    const uint32_t a = Play(0), b5 = Play(0);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    // The third start of priority 5 goes over the limit of two. Its equals may be ended for it,
    // and of those the oldest goes.
    const uint32_t c = Play(0);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(a), 0u) << "the older of the lowest is ended";
    EXPECT_EQ(Status(b5), 1u);
    EXPECT_EQ(Status(c), 1u);

    // Priority 4 is below both playing voices, so the new start gives way instead. Play itself has
    // succeeded; the refusal comes in the step.
    const uint32_t d = Play(1);
    EXPECT_EQ(m_pSystem->Service(), SND_OK) << "a refused start still counts as success";
    EXPECT_EQ(Status(d), 0u);
    EXPECT_EQ(Status(b5), 1u);
    EXPECT_EQ(Status(c), 1u);

    SND_ROW_PARAMS out = {};
    EXPECT_EQ(m_pPlayer->GetRowParams(0, &out), SND_OK);
    EXPECT_EQ(out.nVoiceLimit, 2u);
    const SND_ROW_PARAMS bad = {101, 33, 1.5f};
    // The three fields are each out of range, and each call selects a single one, so the checks
    // are seen one by one.
    EXPECT_EQ(m_pPlayer->SetRowParams(0, &bad, SND_ROW_PRIORITY), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetRowParams(0, &bad, SND_ROW_LIMIT), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetRowParams(0, &bad, SND_ROW_VOLUME), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetRowParams(4, &limit, SND_ROW_LIMIT), SND_ERR_ARGUMENT);
}

TEST_F(SndEffectPlayerTest, FullSlotPoolStealsFromEqualOrLowerPriorities)
{
    // Two slots hold two single-layer voices, so the next start has to take a slot from one of
    // them.
    MakePlayer(2);
    const tools::S_SOUND_LAYER layer = Looping(tools::MakePcmLayer(Tone(22050, 1, 22050, 200.0), 1, 22050));
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({layer}, 5));
    bank.sounds.push_back(Sound({layer}, 6));
    bank.sounds.push_back(Sound({layer}, 1));
    bank.sounds.push_back(Sound({layer, layer, layer}, 50));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);

    const uint32_t a = Play(0), b5 = Play(0);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    // Priority 6 may take from 5, and the voice started first is the one to go.
    const uint32_t c = Play(1);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(a), 0u) << "first in list order";
    EXPECT_EQ(Status(b5), 1u);
    EXPECT_EQ(Status(c), 1u);
    const uint32_t low = Play(2);
    m_pSystem->Service();
    EXPECT_EQ(Status(low), 0u) << "nothing of priority 1 or lower to take from";
    EXPECT_EQ(Status(c), 1u);
    // Its priority of 50 would let it take both slots, so what refuses it is the size of the pool
    // and not the priority.
    const uint32_t wide = Play(3);
    m_pSystem->Service();
    EXPECT_EQ(Status(wide), 0u) << "three layers never fit two slots";
}

TEST_F(SndEffectPlayerTest, HandlesGoStaleAndNameOnlyTheirKind)
{
    // With one voice of each kind, a voice that is not recycled shows at once as SND_ERR_NO_VOICE.
    MakePlayer(8, 1, 1);
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({tools::MakePcmLayer(Tone(2205, 1, 22050, 200.0), 1, 22050)}));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);

    const uint32_t first = Play(0);
    // The low 16 bits are the voice's index and the high 16 a non-zero tag that differs at the
    // next use. That is how an old handle is told from the new one for the same voice.
    EXPECT_EQ(first & 0xFFFFu, 0u);
    EXPECT_NE(first >> 16, 0u);
    SND_PLAY_PARAMS p = {0, 0, 0, 60, 1.0f, 0.0f, 0.0f};
    uint32_t none = 7;
    EXPECT_EQ(m_pPlayer->Play(&p, &none), SND_ERR_NO_VOICE) << "the only 2-D voice is taken";
    EXPECT_EQ(none, 0u);

    // Stopped before the next step: it never sounds, and is recycled only when released.
    EXPECT_EQ(m_pPlayer->Stop(first, 0, 0), SND_OK);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(first), 0u);
    EXPECT_EQ(m_pPlayer->GetVoiceBuffer(first, 0), nullptr);
    // The voice has ended, but its handle is still out, so it must not be handed to anyone else.
    EXPECT_EQ(m_pPlayer->Play(&p, nullptr), SND_ERR_NO_VOICE);
    EXPECT_EQ(m_pPlayer->ReleaseHandle(first), SND_OK);
    EXPECT_EQ(m_pPlayer->ReleaseHandle(first), SND_ERR_HANDLE);
    // The release alone does not return the voice to its pool; this step does.
    ASSERT_EQ(m_pSystem->Service(), SND_OK);

    const uint32_t second = Play(0);
    EXPECT_EQ(second & 0xFFFFu, first & 0xFFFFu) << "the same voice again";
    EXPECT_NE(second, first);
    uint32_t status = 9;
    EXPECT_EQ(m_pPlayer->GetStatus(first, &status), SND_ERR_HANDLE);
    // On a stale handle the call fails and still writes 0, so a caller that looks at the status
    // alone sees the voice as ended.
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(m_pPlayer->GetStatus(second, nullptr), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->Stop(first, 0, 0), SND_ERR_HANDLE);
    EXPECT_EQ(m_pPlayer->SetVolume(first, 1.0f), SND_ERR_HANDLE);
    EXPECT_EQ(m_pPlayer->SetPitch(first, 0.0f), SND_ERR_HANDLE);
    EXPECT_EQ(m_pPlayer->SetPosition(second, 1, 2, 3), SND_ERR_HANDLE) << "2-D voice";

    SND_PLAY3D_PARAMS p3 = {0, 0, 0, 60, 1.0f, 0.0f, {}, {}, 1.0f, 100.0f};
    uint32_t h3 = 0;
    ASSERT_EQ(m_pPlayer->Play3D(&p3, &h3), SND_OK);
    EXPECT_EQ(h3 & 0xFFFFu, 1u) << "3-D voices follow the 2-D ones";
    EXPECT_EQ(m_pPlayer->SetPan(h3, 0.5f), SND_ERR_HANDLE) << "3-D voice";
    EXPECT_EQ(m_pPlayer->SetPosition(h3, 1, 2, 3), SND_OK);
    EXPECT_EQ(m_pPlayer->ReleaseAllHandles(), SND_OK);
    EXPECT_EQ(m_pPlayer->SetPosition(h3, 1, 2, 3), SND_ERR_HANDLE);
    EXPECT_EQ(m_pPlayer->SetReservedLevel(0, 0.5f), SND_OK);
    EXPECT_EQ(m_pPlayer->SetReservedLevel(1, 0.5f), SND_ERR_ARGUMENT);
}

TEST_F(SndEffectPlayerTest, ThreeDVoiceChangesCommitWithTheListener)
{
    MakePlayer();
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({Looping(tools::MakePcmLayer(Tone(22050, 1, 22050, 200.0), 1, 22050))}));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);
    SND_PLAY3D_PARAMS p = {0, 0, 0, 60, 1.0f, 0.0f, {1, 2, 3, 0}, {0, 0, 0, 0}, 2.0f, 50.0f};
    uint32_t h = 0;
    ASSERT_EQ(m_pPlayer->Play3D(&p, &h), SND_OK);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);

    IDirectSoundBuffer8* buf = m_pPlayer->GetVoiceBuffer(h, 0);
    ASSERT_NE(buf, nullptr);
    IDirectSound3DBuffer* b3 = nullptr;
    // The 3-D interface is a second reference to the same buffer, so both it and the buffer are
    // released at the end.
    ASSERT_EQ(buf->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), DS_OK);
    D3DVECTOR v = {};
    b3->GetPosition(&v);
    // The z axis is turned round on the way to DirectSound: a position of (1, 2, 3) arrives with z
    // = -3. Velocities and the listener get the same change.
    EXPECT_EQ(v.z, -3.0f);
    float mind = 0, maxd = 0;
    b3->GetMinDistance(&mind);
    b3->GetMaxDistance(&maxd);
    EXPECT_EQ(mind, 2.0f);
    EXPECT_EQ(maxd, 50.0f);

    ASSERT_EQ(m_pPlayer->SetPositionVelocity(h, 4, 5, 6, 7, 8, 9), SND_OK);
    SND_LISTENER l = {};
    l.vPosition = SND_VECTOR{10, 11, 12, 0};
    ASSERT_EQ(m_pSystem->SetListener(&l, SND_LISTENER_POSITION), SND_OK);
    b3->GetPosition(&v);
    // The new position is held back until Service, so that voices and the listener move together.
    EXPECT_EQ(v.x, 1.0f) << "nothing before the step";
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    b3->GetPosition(&v);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.z, -6.0f);
    b3->GetVelocity(&v);
    EXPECT_EQ(v.z, -9.0f);
    IDirectSound3DListener* li = m_pSystem->GetListenerInterface();
    li->GetPosition(&v);
    li->Release();
    EXPECT_EQ(v.z, -12.0f);
    b3->Release();
    buf->Release();
}

TEST_F(SndEffectPlayerTest, FadesFollowTheTickSourceAndMuteSilencesEveryChain)
{
    // Installed before any sound starts, so that the fades below are timed by the test's ticks
    // alone.
    SndSetTickSource(FakeTick);
    g_nFakeTick = 1000;
    MakePlayer();
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({Looping(tools::MakePcmLayer(Tone(22050, 1, 22050, 200.0), 1, 22050))}));
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);
    const uint32_t a = Play(0), c = Play(0, 0.5f);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Volume(a), 0);
    EXPECT_EQ(Volume(c), -602);

    ASSERT_EQ(m_pSystem->SetMute(1), SND_OK);
    // Mute reaches the playing buffers at once, without a step in between, and unmuting restores
    // the earlier volumes just as directly.
    EXPECT_EQ(Volume(a), -10000);
    EXPECT_EQ(Volume(c), -10000);
    ASSERT_EQ(m_pSystem->SetMute(0), SND_OK);
    EXPECT_EQ(Volume(a), 0);
    EXPECT_EQ(Volume(c), -602);

    // Master fade to 0.5 over a second.
    ASSERT_EQ(m_pPlayer->SetMasterVolume(0.5f, 1000), SND_OK);
    EXPECT_EQ(m_pPlayer->SetMasterVolume(1.5f, 0), SND_ERR_ARGUMENT);
    // One millisecond above the longest fade that is accepted here.
    EXPECT_EQ(m_pPlayer->SetMasterVolume(0.5f, 30001), SND_ERR_ARGUMENT);
    ASSERT_EQ(m_pSystem->Service(), SND_OK); // the fade takes its start tick
    // The fade began at tick 1000 in the step above, so at 2000 its whole second has passed.
    g_nFakeTick = 2000;
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    float master = 0;
    m_pPlayer->GetMasterVolume(&master);
    EXPECT_EQ(master, 0.5f);
    EXPECT_EQ(Volume(a), -602);
    // The voice's 0.5 and the master's 0.5 multiply to 0.25, which converts to -1204.
    EXPECT_EQ(Volume(c), -1204);
    ASSERT_EQ(m_pPlayer->SetMasterVolume(1.0f, 0), SND_OK);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Volume(a), 0);

    // A fade-out over a second: half way at -602, then ended.
    ASSERT_EQ(m_pPlayer->Stop(a, kSndStopFade, 1000), SND_OK);
    // This step fixes the start of the fade-out at tick 2000. Tick 2500 is then half way, and 3000
    // is the end.
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(a), 1u);
    g_nFakeTick = 2500;
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Volume(a), -602);
    // Muted while fading: stays silent.
    ASSERT_EQ(m_pSystem->SetMute(1), SND_OK);
    g_nFakeTick = 2750;
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    // The fade goes on counting under mute, but its new level must not reach the buffer, or the
    // voice would be heard again.
    EXPECT_EQ(Volume(a), -10000);
    ASSERT_EQ(m_pSystem->SetMute(0), SND_OK);
    g_nFakeTick = 3000;
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(a), 0u);
    // An ended voice gives its buffer back, even though the test still holds the handle.
    EXPECT_EQ(m_pPlayer->GetVoiceBuffer(a, 0), nullptr);
    EXPECT_EQ(Status(c), 1u);

    ASSERT_EQ(m_pPlayer->StopRow(0, 0, 0), SND_OK);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(c), 0u);
}

TEST_F(SndEffectPlayerTest, BankChecksRefuseBadTablesAndCells)
{
    MakePlayer();
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({tools::MakePcmLayer(Tone(2205, 1, 22050, 200.0), 1, 22050)}));
    TestBank b(bank);
    SND_BANK_PAIR pair = b.Pair();
    EXPECT_EQ(m_pPlayer->SetBank(4, 0, &pair), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetBank(0, 4, &pair), SND_ERR_ARGUMENT);
    EXPECT_EQ(m_pPlayer->SetBank(0, 0, nullptr), SND_ERR_ARGUMENT);
    // A pair with a single null pointer is refused like a missing pair.
    SND_BANK_PAIR half = pair;
    half.pData = nullptr;
    EXPECT_EQ(m_pPlayer->SetBank(0, 0, &half), SND_ERR_ARGUMENT);
    ASSERT_EQ(m_pPlayer->SetBank(0, 1, &pair), SND_OK);
    SND_BANK_PAIR got = {};
    EXPECT_EQ(m_pPlayer->GetBank(0, 1, &got), SND_OK);
    // The very pointer comes back, so the player keeps a reference to the caller's payload and not
    // a copy.
    EXPECT_EQ(got.pHeader, pair.pHeader);
    EXPECT_EQ(got.nDataSize, pair.nDataSize);

    // A playing voice ends when its bank is cleared.
    SND_PLAY_PARAMS p = {0, 1, 0, 60, 1.0f, 0.0f, 0.0f};
    uint32_t h = 0;
    ASSERT_EQ(m_pPlayer->Play(&p, &h), SND_OK);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(h), 1u);
    EXPECT_EQ(m_pPlayer->ClearBank(0, 1), SND_OK);
    // Checked without a Service call: the voice has to end inside ClearBank, because the caller
    // may free the bank's memory right after it.
    EXPECT_EQ(Status(h), 0u);
    EXPECT_EQ(m_pPlayer->GetVoiceBuffer(h, 0), nullptr);
}

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened before the shift, since moving a byte of 0x80 or more up by 24 would
    // reach the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Only the low 16 bits of the value are written; the two bytes after them keep their content.
void Set16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

TEST_F(SndEffectPlayerTest, BankPayloadsThatPointOutsideThemselvesNeverStart)
{
    MakePlayer();
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({tools::MakePcmLayer(Tone(2205, 1, 22050, 200.0), 1, 22050)}));
    bank.sounds.push_back(Sound({tools::MakeAdpcmLayer(Tone(2000, 2, 22050, 200.0), 2, 22050, 505)}));
    std::vector<uint8_t> header, data;
    std::string error;
    ASSERT_TRUE(tools::WriteSoundBankPayloads(bank, header, data, error));
    // The header holds a table of 32-bit record offsets from byte 8, one for each sound. A record
    // begins with four bytes, the last of them its layer count, and its layers follow.
    const size_t rec0 = Get32(header, 8), rec1 = Get32(header, 12);
    const size_t layer0 = rec0 + 4, layer1 = rec1 + 4;

    struct Case {
        const char* name;
        uint8_t sound;
        // A plain function pointer is enough because the lambdas capture nothing. They patch
        // copies, so one case cannot spoil the next.
        void (*patch)(std::vector<uint8_t>& h, std::vector<uint8_t>& d, size_t l0, size_t l1, size_t r0);
    };
    // Many values sit just past a limit. The PCM layer has 2205 frames, so a loop start of 2206 is
    // outside. The ADPCM layer has four blocks of 505, which is 2020 frames, so 2021 would need a
    // fifth block.
    const Case cases[] = {
        {"sound count beyond the offset table", 200,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t, size_t) { Set16(h, 2, 0xFFFF); }},
        {"record offset past the header", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t, size_t) {
             // Leaves two bytes of header after the offset, fewer than the four that open a
             // record.
             Set32(h, 8, static_cast<uint32_t>(h.size() - 2));
         }},
        {"record offset 0", 0, [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t, size_t) { Set32(h, 8, 0); }},
        {"layers past the header", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t, size_t r0) { h[r0 + 3] = 200; }},
        {"no layers", 0, [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t, size_t r0) { h[r0 + 3] = 0; }},
        {"samples past the data", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>& d, size_t l0, size_t, size_t) {
             // Leaves 100 bytes of data for a layer that claims 4410.
             Set32(h, l0 + 16, static_cast<uint32_t>(d.size() - 100));
         }},
        {"sample offset that wraps", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t l0, size_t, size_t) { Set32(h, l0 + 16, 0xFFFFFF00u); }},
        {"frames past the data", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t l0, size_t, size_t) { Set32(h, l0 + 12, 0x7FFFFFF); }},
        {"loop start past the frames", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t l0, size_t, size_t) { Set32(h, l0 + 24, 2206); }},
        {"no channels", 0,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t l0, size_t, size_t) {
             Set32(h, l0, Get32(h, l0) & ~0x38000000u);
         }},
        {"ADPCM frames beyond whole blocks", 1,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t l1, size_t) { Set32(h, l1 + 12, 2021); }},
        {"ADPCM block size that does not match", 1,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t l1, size_t) { Set16(h, l1 + 4, 100); }},
        {"ADPCM even samples per block", 1,
         [](std::vector<uint8_t>& h, std::vector<uint8_t>&, size_t, size_t l1, size_t) { Set16(h, l1 + 6, 504); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> h = header, d = data;
        c.patch(h, d, layer0, layer1, rec0);
        TestBank b(h, d);
        const SND_BANK_PAIR pair = b.Pair();
        // SetBank takes the damaged payloads without complaint; the refusal is expected at the
        // start and from GetSoundLength.
        ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK) << c.name;
        const uint32_t v = Play(c.sound);
        m_pSystem->Service();
        EXPECT_EQ(Status(v), 0u) << c.name;
        int32_t length = 0;
        EXPECT_EQ(m_pPlayer->GetSoundLength(0, 0, c.sound, 0, &length), SND_ERR_ARGUMENT) << c.name;
        m_pPlayer->ReleaseHandle(v);
        // The payloads die with this iteration's TestBank, so the player has to let go of them
        // first.
        m_pPlayer->ClearBank(0, 0);
    }
    // The unpatched bank plays.
    TestBank good(header, data);
    // The same bytes without a patch must play, or the refusals above could have had some other
    // cause.
    const SND_BANK_PAIR pair = good.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);
    const uint32_t v0 = Play(0), v1 = Play(1);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(v0), 1u);
    EXPECT_EQ(Status(v1), 1u);
}

TEST_F(SndEffectPlayerTest, CreateChecksItsDescriptionAndTheSlot)
{
    struct Case {
        SND_EFFECT_PLAYER_DESC d;
        int result;
    };
    // The cases mark the limits: 1 to 64 rows, at most 16 banks a row and 1 to 128 slots. Of the
    // voice counts, 80 + 80 passes, while 0 + 0 and 120 + 120 do not.
    const Case cases[] = {
        {{0, 0, 16, 128, 80, 80}, SND_ERR_ARGUMENT},  {{0, 65, 16, 128, 80, 80}, SND_ERR_ARGUMENT},
        {{0, 16, 17, 128, 80, 80}, SND_ERR_ARGUMENT}, {{0, 16, 16, 129, 80, 80}, SND_ERR_ARGUMENT},
        {{0, 16, 16, 0, 80, 80}, SND_ERR_ARGUMENT},   {{0, 16, 16, 128, 0, 0}, SND_ERR_ARGUMENT},
        {{0, 16, 16, 128, 120, 120}, SND_ERR_ARGUMENT}, {{0, 16, 16, 128, 80, 80}, SND_OK},
    };
    for (const Case& c : cases) {
        // The spare 64 bytes make sure that a refusal comes from the description and not from a
        // block that is too small.
        std::vector<uint8_t> block(CSndEffectPlayer::GetRequiredSize(&c.d) + 64);
        // Starts as a non-null value, so that the null check below works only if a failed Create
        // clears the pointer.
        CSndEffectPlayer* p = reinterpret_cast<CSndEffectPlayer*>(1);
        EXPECT_EQ(CSndEffectPlayer::Create(&p, m_pSystem, &c.d, block.data(), static_cast<uint32_t>(block.size())),
                  c.result);
        if (p) {
            // The slot is taken while the first lives.
            CSndEffectPlayer* second = nullptr;
            std::vector<uint8_t> other(block.size());
            EXPECT_EQ(CSndEffectPlayer::Create(&second, m_pSystem, &c.d, other.data(), static_cast<uint32_t>(other.size())),
                      SND_ERR_TAKEN);
            EXPECT_EQ(second, nullptr);
            // The memory stays the caller's: Destroy hands back the block that was given to
            // Create.
            EXPECT_EQ(CSndEffectPlayer::Destroy(p), block.data());
        }
    }
    SND_EFFECT_PLAYER_DESC d = {0, 16, 16, 128, 80, 80};
    std::vector<uint8_t> block(CSndEffectPlayer::GetRequiredSize(&d));
    CSndEffectPlayer* p = nullptr;
    // One byte less than the required size is refused, with a description that passed above.
    EXPECT_EQ(CSndEffectPlayer::Create(&p, m_pSystem, &d, block.data(), static_cast<uint32_t>(block.size() - 1)),
              SND_ERR_ARGUMENT);
}

TEST_F(SndEffectPlayerTest, VoiceStartedWithoutAHandlePlaysAndIsRecycledWhenItEnds)
{
    MakePlayer(8, 1, 1);
    tools::S_SOUND_BANK bank;
    bank.sounds.push_back(Sound({tools::MakePcmLayer(Tone(2205, 1, 44100, 300.0), 1, 44100)})); // 50 ms
    TestBank b(bank);
    const SND_BANK_PAIR pair = b.Pair();
    ASSERT_EQ(m_pPlayer->SetBank(0, 0, &pair), SND_OK);
    SND_PLAY_PARAMS p = {0, 0, 0, 60, 1.0f, 0.0f, 0.0f};
    // With no handle to release, nothing but the end of the buffer can bring this voice back.
    ASSERT_EQ(m_pPlayer->Play(&p, nullptr), SND_OK);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(m_pPlayer->Play(&p, nullptr), SND_ERR_NO_VOICE) << "the only 2-D voice plays";
    int result = SND_ERR_NO_VOICE;
    // The sound lasts 50 ms. The loop tries for 400 rounds of at least 10 ms, so a slow device
    // does not fail the test, and it stops at the first start that succeeds.
    for (int i = 0; i < 400 && result == SND_ERR_NO_VOICE; ++i) {
        Sleep(10);
        m_pSystem->Service();
        result = m_pPlayer->Play(&p, nullptr);
    }
    EXPECT_EQ(result, SND_OK) << "the voice came back to its pool when its buffer ended";
}

namespace {

// Reports every voice buffer as lost while m_bLost is set.
class LosingPlatform : public ISndDevicePlatform {
public:
    // Asks the real device first and only adds the lost bit, so the playing state stays true to
    // the buffer.
    HRESULT GetVoiceBufferStatus(IDirectSoundBuffer8* pBuffer, DWORD* pStatus) override
    {
        const HRESULT hr = ISndDevicePlatform::GetVoiceBufferStatus(pBuffer, pStatus);
        if (m_bLost)
            *pStatus |= DSBSTATUS_BUFFERLOST;
        return hr;
    }
    bool m_bLost = false;
};

} // namespace

TEST_F(SndEffectPlayerTest, LostLoopStreamingBufferGoesOnWithTheLoopOnly)
{
    LosingPlatform platform;
    SndSetDevicePlatform(&platform);
    MakePlayer();
    const std::vector<int16_t> samples = SetLoopingBank();
    const uint32_t h = Play(0);
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    // The step that starts the voice must not have replaced the intro yet, or the loss below would
    // prove nothing.
    EXPECT_EQ(m_pPlayer->GetVoiceBytesToStream(h, 0), 2000u) << "the intro is still in the buffer";

    // The loss is reported for a single step, which has to restore the buffer. The flag is cleared
    // at once, so later steps see a healthy buffer.
    platform.m_bLost = true;
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    platform.m_bLost = false;
    // The refill leaves the intro out and writes two whole loops, so nothing remains to be
    // streamed and the intro is not heard again.
    EXPECT_EQ(m_pPlayer->GetVoiceBytesToStream(h, 0), 0u);
    const std::vector<uint8_t> data = LeBytes(samples);
    const std::vector<uint8_t> loop(data.begin() + 2000, data.end());
    const std::vector<uint8_t> after = BufferBytes(h);
    ASSERT_EQ(after.size(), 13640u);
    for (size_t q = 0; q < after.size(); ++q)
        ASSERT_EQ(after[q], loop[q % loop.size()]) << "byte " << q << " is not loop material";
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(Status(h), 1u) << "the loop plays on";
    SndSetDevicePlatform(nullptr); // before the local platform goes
}

namespace {

// Reports every voice buffer as playing, with the play and write cursors the test sets.
class CursorPlatform : public ISndDevicePlatform {
public:
    // The voice has to look as if it is playing in each step; otherwise the player could take it
    // as ended and free it before its buffer is read.
    HRESULT GetVoiceBufferStatus(IDirectSoundBuffer8*, DWORD* pStatus) override
    {
        *pStatus = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
        return S_OK;
    }
    // The cursors stand still at the test's values, so whether the top-up may write depends on the
    // case alone.
    HRESULT GetVoiceBufferPosition(IDirectSoundBuffer8*, DWORD* pPlay, DWORD* pWrite) override
    {
        *pPlay = m_nPlay;
        *pWrite = m_nWrite;
        return S_OK;
    }
    DWORD m_nPlay = 0;
    DWORD m_nWrite = 0;
};

} // namespace

TEST_F(SndEffectPlayerTest, TopUpNeverWritesBetweenThePlayAndTheWriteCursor)
{
    CursorPlatform platform;
    SndSetDevicePlatform(&platform);
    MakePlayer();
    // After the fill the write position is 4820, past the lead-in, and 2000 intro bytes are still
    // to be replaced by loop material.
    const std::vector<int16_t> samples = SetLoopingBank();
    const std::vector<uint8_t> data = LeBytes(samples);
    const std::vector<uint8_t> loop(data.begin() + 2000, data.end());

    // The span from the play cursor up to the write cursor is closed to writing, and it may wrap
    // at 13640. Position 4820 is inside it for 4000 to 6000 and for 13000 to 5000. The play cursor
    // itself counts as inside and the write cursor as outside: 4820 to 5700 blocks the write, 4000
    // to 4820 does not.
    const struct {
        const char* name;
        DWORD play, write;
        bool writes;
    } cases[] = {
        {"write position behind the play cursor", 8000, 9000, true},
        {"both cursors behind the write position", 3000, 4000, true},
        {"write position at the write cursor", 4000, 4820, true},
        {"write cursor wrapped, write position outside their span", 12000, 200, true},
        {"write position between the cursors", 4000, 6000, false},
        {"write position at the play cursor", 4820, 5700, false},
        {"write cursor wrapped past the write position", 13000, 5000, false},
        {"write cursor wrapped, write position after the play cursor", 4000, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform.m_nPlay = c.play;
        platform.m_nWrite = c.write;
        const uint32_t h = Play(0);
        ASSERT_EQ(m_pSystem->Service(), SND_OK);   // plays the voice, then tops it up once
        // The top-up is all or nothing here: either the 2000 bytes are written in this one step or
        // they stay pending.
        EXPECT_EQ(m_pPlayer->GetVoiceBytesToStream(h, 0), c.writes ? 0u : 2000u);
        const std::vector<uint8_t> bytes = BufferBytes(h);
        ASSERT_EQ(bytes.size(), 13640u);
        // The 2000 bytes after the lead-in: the intro's end until topped up, loop material after.
        const std::vector<uint8_t>& source = c.writes ? loop : data;
        // Loop material continues where the 4820 lead-in bytes left off, while the intro is the
        // start of the layer's data.
        const size_t from = c.writes ? 4820 : 0;
        EXPECT_TRUE(std::equal(bytes.begin() + 4820, bytes.begin() + 6820, source.begin() + from));
        ASSERT_EQ(m_pPlayer->Stop(h, 0, 0), SND_OK);
        ASSERT_EQ(m_pPlayer->ReleaseHandle(h), SND_OK);
        // Recycles the released voice before the next case moves the cursors.
        ASSERT_EQ(m_pSystem->Service(), SND_OK);
    }
    SndSetDevicePlatform(nullptr); // before the local platform goes
}

}  // namespace CALYXO_TEST_FILE

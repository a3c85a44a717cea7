#include "RobustnessFormats.h"

#include "Client/3D_Engine/Sound/SndAdpcm.h"
#include "Client/3D_Engine/Sound/SndBank.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/SoundWriters.h"

#include <windows.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace robust {

namespace {

// ---- places that end at a no-access page ------------------------------------------------------

// A block whose last usable byte sits right before a no-access page: the bank's header payload
// (the data payload is the case input itself) and every decoded output are placed there.
class CFencedBlock {
public:
    explicit CFencedBlock(size_t capacity)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        m_nUsable = (capacity + page - 1) / page * page;
        m_pBase = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_nUsable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (m_pBase && !VirtualProtect(m_pBase + m_nUsable, page, PAGE_NOACCESS, &old))
            m_pBase = nullptr;
    }
    // size bytes ending at the fence, or null when they do not fit.
    uint8_t* Tail(uint64_t size) const { return m_pBase && size <= m_nUsable ? m_pBase + m_nUsable - size : nullptr; }
    uint8_t* Place(const uint8_t* data, size_t size) const
    {
        uint8_t* at = Tail(size);
        if (at && size)
            std::memcpy(at, data, size);
        return at;
    }
    size_t Capacity() const { return m_nUsable; }

private:
    uint8_t* m_pBase = nullptr;
    size_t m_nUsable = 0;
};

CFencedBlock& HeaderBlock()
{
    static CFencedBlock* block = new CFencedBlock(1u << 20);
    return *block;
}

// Decoded samples: a layer's PCM may be four times its ADPCM bytes.
CFencedBlock& OutputBlock()
{
    static CFencedBlock* block = new CFencedBlock(8u << 20);
    return *block;
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get16(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

// ---- bank pairs -------------------------------------------------------------------------------
// A case holds both payloads: a 4-byte header length, the header payload, then the data
// payload up to the end. The header is copied to its own fenced block; the data payload is the
// end of the case input, so it ends at the input's fence.

struct SBankCase {
    SND_BANK_PAIR pair;
    bool split;   // false: too short for the length word
};

SBankCase SplitBank(uint8_t* p, size_t n)
{
    SBankCase c = {{nullptr, nullptr, 0, 0}, false};
    if (n < 4)
        return c;
    const uint64_t length = std::min<uint64_t>(U32At(p), n - 4);
    uint8_t* header = HeaderBlock().Place(p + 4, static_cast<size_t>(length));
    if (!header)
        return c;
    c.pair = {header, p + 4 + length, static_cast<uint32_t>(length), static_cast<uint32_t>(n - 4 - length)};
    c.split = true;
    return c;
}

// The seed of a pair of payloads, with the table, record and layer fields listed for mutation.
SSeed BankSeed(const Bytes& header, const Bytes& data)
{
    SSeed s;
    s.bytes.resize(4);
    Put32(s.bytes, 0, static_cast<uint32_t>(header.size()));
    s.bytes.insert(s.bytes.end(), header.begin(), header.end());
    s.bytes.insert(s.bytes.end(), data.begin(), data.end());
    s.fields.push_back({0, 4, false});
    if (header.size() < kSndBankSoundTable)
        return s;
    s.fields.push_back({4 + 2, 2, false});
    const uint32_t count = Get16(header, 2);
    for (uint32_t i = 0; i < count && kSndBankSoundTable + 4 * (i + 1) <= header.size(); ++i) {
        const uint32_t entry = kSndBankSoundTable + 4 * i;
        s.fields.push_back({4 + entry, 4, false});
        const uint32_t record = U32At(&header[entry]);
        if (record == 0 || record + kSndSoundRecordHead > header.size())
            continue;
        s.fields.push_back({4 + record + 3, 1, false});
        for (uint32_t l = 0; l < header[record + 3]; ++l) {
            const uint32_t at = 4 + record + kSndSoundRecordHead + kSndLayerSize * l;
            if (at - 4 + kSndLayerSize > header.size())
                break;
            for (uint32_t o : {0u, 12u, 16u, 24u})
                s.fields.push_back({at + o, 4, false});
            s.fields.push_back({at + 4, 2, false});
            s.fields.push_back({at + 6, 2, false});
        }
    }
    return s;
}

std::vector<int16_t> Tone(uint32_t frames, uint32_t channels, double hz)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            out[f * channels + c] = static_cast<int16_t>(9000 * std::sin(6.283185307179586 * hz * (c + 1) * f / 22050));
    return out;
}

// The payload of a "_HBW"/"_DBW" file: what follows its 12-byte container head.
Bytes Payload(const Bytes* file)
{
    return file && file->size() >= 12 ? Bytes(file->begin() + 12, file->end()) : Bytes();
}

// The benchmark's own sample sounds, built once.
const tools::CDataFolderWriter& SampleSounds()
{
    static const tools::CDataFolderWriter* writer = [] {
        auto* w = new tools::CDataFolderWriter("");
        tools::AddSampleSounds(*w);
        return w;
    }();
    return *writer;
}

std::vector<SSeed> BankSeeds()
{
    std::vector<SSeed> seeds;
    std::string error;
    auto add = [&](const tools::S_SOUND_BANK& bank) {
        Bytes header, data;
        if (tools::WriteSoundBankPayloads(bank, header, data, error))
            seeds.push_back(BankSeed(header, data));
    };
    // Small banks from the writer: 16-bit and 8-bit PCM, stereo ADPCM, several layers, a loop
    // start, an absent sound and six channels.
    tools::S_SOUND_BANK a;
    a.nPriorityBias = 5;
    tools::S_SOUND_ENTRY pcm;
    pcm.layers.push_back(tools::MakePcmLayer(Tone(300, 1, 440), 1, 22050));
    a.sounds.push_back(pcm);
    tools::S_SOUND_ENTRY adpcm;
    adpcm.nPriority = 3;
    adpcm.layers.push_back(tools::MakeAdpcmLayer(Tone(600, 2, 300), 2, 22050, 65));
    a.sounds.push_back(adpcm);
    tools::S_SOUND_ENTRY absent;
    absent.bPresent = false;
    a.sounds.push_back(absent);
    tools::S_SOUND_ENTRY layered;
    layered.nFlags = 1;
    tools::S_SOUND_LAYER looped = tools::MakePcmLayer(Tone(400, 2, 200), 2, 11025);
    looped.nLoopStart = 150;
    looped.nFlags = 1;
    layered.layers.push_back(looped);
    tools::S_SOUND_LAYER eight = tools::MakePcmLayer(Tone(200, 1, 800), 1, 8000);
    eight.b16Bit = false;
    eight.samples.resize(200);
    layered.layers.push_back(eight);
    layered.layers.push_back(tools::MakeAdpcmLayer(Tone(100, 1, 500), 1, 22050, 33));
    a.sounds.push_back(layered);
    add(a);
    tools::S_SOUND_BANK b;
    tools::S_SOUND_ENTRY six;
    six.layers.push_back(tools::MakePcmLayer(Tone(64, 6, 100), 6, 48000));
    b.sounds.push_back(six);
    tools::S_SOUND_ENTRY one;
    one.layers.push_back(tools::MakeAdpcmLayer(Tone(9, 1, 100), 1, 22050, 9));
    b.sounds.push_back(one);
    add(b);
    // The sample content: the interface bank and the world bank (stereo ADPCM, a long loop).
    const tools::CDataFolderWriter& samples = SampleSounds();
    for (uint32_t id : {0x06000100u, 0x06000102u}) {
        const Bytes header = Payload(samples.FindFile(id));
        const Bytes data = Payload(samples.FindFile(id + 1));
        if (!header.empty())
            seeds.push_back(BankSeed(header, data));
    }
    return seeds;
}

// Resolves the case's sound and decodes every layer into a block that ends at a fence, as a
// voice's buffer would be filled.
SFormat BankFormat()
{
    SFormat f;
    f.name = "sndbank";
    f.seeds = BankSeeds();
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        const SBankCase c = SplitBank(p, n);
        if (!c.split)
            return;
        const uint32_t nSound = (variant >> 8) % 6;
        S_SND_SOUND_INFO sound;
        if (SndResolveSound(c.pair, nSound, &sound) != SND_OK)
            return;
        result.accepted = true;
        const uint8_t* data = static_cast<const uint8_t*>(c.pair.pData);
        for (uint32_t i = 0; i < sound.nLayers; ++i) {
            S_SND_LAYER_INFO layer;
            SndReadLayer(c.pair, sound, i, &layer);
            const uint64_t pcm = uint64_t(layer.nFrames) * layer.nChannels * (layer.nBits / 8);
            if (layer.pSamples < data || layer.pSamples + layer.nSampleBytes > data + c.pair.nDataSize ||
                layer.nLoopStart > layer.nFrames) {
                result.ok = false;
                result.problem = "layer " + std::to_string(i) + " accepted outside its data";
                return;
            }
            // What the data can back: PCM as stored, ADPCM at most four times its bytes.
            if (pcm > 4ull * layer.nSampleBytes + 64) {
                result.ok = false;
                result.problem = "layer " + std::to_string(i) + " of " + std::to_string(pcm) + " PCM bytes from " +
                                 std::to_string(layer.nSampleBytes) + " stored";
                return;
            }
            uint8_t* out = OutputBlock().Tail(pcm);
            if (!out) {
                result.ok = false;
                result.problem = "layer of " + std::to_string(pcm) + " PCM bytes";
                return;
            }
            if (layer.bAdpcm) {
                if (!DecodeImaAdpcm(layer.nChannels, layer.nFrames, layer.nSamplesPerBlock, layer.pSamples, out)) {
                    result.ok = false;
                    result.problem = "an accepted ADPCM layer was refused by the decoder";
                    return;
                }
            } else {
                std::memcpy(out, layer.pSamples, static_cast<size_t>(pcm));
            }
        }
    };
    return f;
}

// ---- bank voices through a real DirectSound device ----------------------------------------------

using CreateSoundBufferFn = HRESULT(STDMETHODCALLTYPE*)(IDirectSound8*, LPCDSBUFFERDESC, LPDIRECTSOUNDBUFFER*,
                                                         LPUNKNOWN);
CreateSoundBufferFn g_realCreateSoundBuffer = nullptr;
uint64_t g_soundBufferBound = 0;
uint64_t g_largestSoundBuffer = 0;

// Every buffer a voice asks for is measured; one above the bound is refused before the device
// sees it.
HRESULT STDMETHODCALLTYPE MeasuredCreateSoundBuffer(IDirectSound8* self, LPCDSBUFFERDESC desc,
                                                    LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer)
{
    if (desc && !(desc->dwFlags & DSBCAPS_PRIMARYBUFFER)) {
        g_largestSoundBuffer = std::max<uint64_t>(g_largestSoundBuffer, desc->dwBufferBytes);
        if (desc->dwBufferBytes > g_soundBufferBound)
            return DSERR_OUTOFMEMORY;
    }
    return g_realCreateSoundBuffer(self, desc, out, outer);
}

// Position of CreateSoundBuffer in the device's method table.
constexpr int kCreateSoundBufferSlot = 3;

class CBenchSound {
public:
    bool Create(std::string& reason)
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        m_pWindow = std::make_unique<testing_support::TestWindow>(64, 64, L"Calyxo sound robustness");
        if (!m_pWindow->Handle()) {
            reason = "no window";
            return false;
        }
        SND_SYSTEM_DESC d = {};
        d.hWindow = m_pWindow->Handle();
        d.nCoopLevel = DSSCL_PRIORITY;
        d.nSampleRate = 48000;
        d.nChannels = 2;
        d.nBitsPerSample = 16;
        d.nFlags = kSndAcceptEmulatedDriver;
        m_SystemBlock.assign(CSndSystem::GetRequiredSize(&d), 0);
        const int r = CSndSystem::Create(&m_pSystem, &d, m_SystemBlock.data(), static_cast<uint32_t>(m_SystemBlock.size()));
        if (r != SND_OK || !m_pSystem || !m_pSystem->GetDirectSound()) {
            reason = "no DirectSound device (result " + std::to_string(r) + ")";
            m_pSystem = nullptr;
            return false;
        }
        const SND_EFFECT_PLAYER_DESC pd = {0, 1, 1, 16, 4, 4};
        m_PlayerBlock.assign(CSndEffectPlayer::GetRequiredSize(&pd), 0);
        if (CSndEffectPlayer::Create(&m_pPlayer, m_pSystem, &pd, m_PlayerBlock.data(),
                                     static_cast<uint32_t>(m_PlayerBlock.size())) != SND_OK) {
            reason = "no effect player";
            m_pPlayer = nullptr;
            return false;
        }
        void** table = *reinterpret_cast<void***>(m_pSystem->GetDirectSound());
        DWORD old = 0;
        if (!VirtualProtect(table + kCreateSoundBufferSlot, sizeof(void*), PAGE_READWRITE, &old)) {
            reason = "cannot redirect buffer creation";
            return false;
        }
        g_realCreateSoundBuffer = reinterpret_cast<CreateSoundBufferFn>(table[kCreateSoundBufferSlot]);
        table[kCreateSoundBufferSlot] = reinterpret_cast<void*>(&MeasuredCreateSoundBuffer);
        VirtualProtect(table + kCreateSoundBufferSlot, sizeof(void*), old, &old);
        return true;
    }
    CSndSystem* System() const { return m_pSystem; }
    CSndEffectPlayer* Player() const { return m_pPlayer; }

private:
    std::unique_ptr<testing_support::TestWindow> m_pWindow;
    std::vector<uint8_t> m_SystemBlock;
    std::vector<uint8_t> m_PlayerBlock;
    CSndSystem* m_pSystem = nullptr;
    CSndEffectPlayer* m_pPlayer = nullptr;
};

CBenchSound& BenchSound()
{
    static CBenchSound* sound = new CBenchSound();
    return *sound;
}

// The bank is set in the player's one cell and a voice of it started; the service step checks
// the bank, creates the layers' buffers and fills them.
SFormat BankVoiceFormat()
{
    SFormat f;
    f.name = "sndvoice";
    f.seeds = BankSeeds();
    f.prepare = [](std::string& reason) { return BenchSound().Player() != nullptr || BenchSound().Create(reason); };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        const SBankCase c = SplitBank(p, n);
        if (!c.split)
            return;
        CSndEffectPlayer* player = BenchSound().Player();
        CSndSystem* system = BenchSound().System();
        // A buffer may hold the layer's PCM and a loop's lead-in: at most four times the data.
        g_soundBufferBound = 4096 + 4ull * c.pair.nDataSize;
        g_largestSoundBuffer = 0;
        player->SetBank(0, 0, &c.pair);
        const uint8_t nSound = static_cast<uint8_t>((variant >> 8) % 6);
        uint32_t handle = 0;
        if ((variant >> 11) & 1) {
            const SND_PLAY3D_PARAMS p3 = {0, 0, nSound, 1, 1.0f, 0.5f, {1, 2, 3, 0}, {0, 0, 0, 0}, 1.0f, 100.0f};
            player->Play3D(&p3, &handle);
        } else {
            const SND_PLAY_PARAMS p2 = {0, 0, nSound, 1, 1.0f, -0.5f, 0.25f};
            player->Play(&p2, &handle);
        }
        system->Service();
        uint32_t status = 0;
        player->GetStatus(handle, &status);
        result.accepted = status != 0;
        int32_t length = 0;
        player->GetSoundLength(0, 0, nSound, 0, &length);
        player->ReleaseAllHandles();
        player->ClearBank(0, 0);
        system->Service();
        if (g_largestSoundBuffer > g_soundBufferBound) {
            result.ok = false;
            result.problem = "sound buffer of " + std::to_string(g_largestSoundBuffer) + " bytes (bound " +
                             std::to_string(g_soundBufferBound) + ")";
        }
    };
    return f;
}

// ---- IMA ADPCM blocks ----------------------------------------------------------------------------
// A case: byte 0 channels, byte 1 unused, u16 at 2 samples per block, u32 at 4 frames, then the
// blocks. The run checks the counts as any caller must (whole blocks within the bytes) and
// decodes into a block that ends at a fence.

SSeed AdpcmSeed(uint32_t channels, uint32_t samplesPerBlock, uint32_t frames)
{
    SSeed s;
    s.bytes.assign(8, 0);
    s.bytes[0] = static_cast<uint8_t>(channels);
    s.bytes[2] = static_cast<uint8_t>(samplesPerBlock);
    s.bytes[3] = static_cast<uint8_t>(samplesPerBlock >> 8);
    Put32(s.bytes, 4, frames);
    const Bytes blocks = tools::EncodeImaAdpcm(Tone(frames, channels, 350), channels, samplesPerBlock);
    s.bytes.insert(s.bytes.end(), blocks.begin(), blocks.end());
    s.fields = {{0, 1, false}, {2, 2, false}, {4, 4, false}};
    return s;
}

SFormat AdpcmFormat()
{
    SFormat f;
    f.name = "adpcm";
    f.seeds = {AdpcmSeed(1, 9, 30), AdpcmSeed(2, 65, 200), AdpcmSeed(6, 17, 40), AdpcmSeed(2, 1017, 1100)};
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        if (n < 8)
            return;
        const uint32_t channels = p[0];
        const uint32_t spb = p[2] | (p[3] << 8);
        const uint32_t frames = U32At(p + 4);
        if (channels == 0 || channels > 8 || (spb & 1u) == 0 || frames == 0)
            return;
        const uint64_t blocks = (uint64_t(frames) + spb - 1) / spb;
        if (blocks * ImaAdpcmBlockSize(channels, spb) > n - 8)
            return;
        uint8_t* out = OutputBlock().Tail(uint64_t(frames) * channels * 2);
        if (!out)
            return;
        result.accepted = DecodeImaAdpcm(channels, frames, spb, p + 8, out) == 1;
    };
    return f;
}

// ---- "TWAX" stream files -----------------------------------------------------------------------
// Seeds hold the Ogg data plain; the encoding step recomputes the Ogg page checksums (in most
// cases, so that mutations pass libogg's check) and then scrambles the first 256 data bytes as
// the file stores them.

constexpr size_t kStreamHead = sizeof(S_SND_STREAM_HEADER);

void FixOggPages(Bytes& b)
{
    size_t pos = kStreamHead;
    while (pos + 27 <= b.size() && std::memcmp(&b[pos], "OggS", 4) == 0) {
        const size_t segments = b[pos + 26];
        if (pos + 27 + segments > b.size())
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += b[pos + 27 + i];
        const size_t headerLength = 27 + segments;
        if (pos + headerLength + body > b.size())
            return;
        ogg_page page;
        page.header = &b[pos];
        page.header_len = static_cast<long>(headerLength);
        page.body = body ? &b[pos + headerLength] : &b[pos];
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        pos += headerLength + body;
    }
}

void ScrambleStream(Bytes& b)
{
    for (size_t i = 0; i < kSndScrambledBytes && kStreamHead + i < b.size(); ++i)
        b[kStreamHead + i] ^= static_cast<uint8_t>(i);
}

// The plain seed of a stream file, with the header's and the Ogg pages' count fields listed.
SSeed StreamSeed(const Bytes& scrambledFile)
{
    SSeed s;
    s.bytes = scrambledFile;
    ScrambleStream(s.bytes);
    s.fields = {{4, 4, false}, {8, 4, false}, {12, 4, false}};
    size_t pos = kStreamHead;
    int pages = 0;
    while (pos + 27 <= s.bytes.size() && std::memcmp(&s.bytes[pos], "OggS", 4) == 0 && pages < 8) {
        const size_t segments = s.bytes[pos + 26];
        s.fields.push_back({static_cast<uint32_t>(pos + 26), 1, false});
        size_t body = 0;
        for (size_t i = 0; i < segments && pos + 27 + i < s.bytes.size(); ++i) {
            body += s.bytes[pos + 27 + i];
            if (i < 4)
                s.fields.push_back({static_cast<uint32_t>(pos + 27 + i), 1, false});
        }
        const size_t bodyAt = pos + 27 + segments;
        if (pages == 0 && bodyAt + 30 <= s.bytes.size()) {
            // Identification header: channels, rate, block sizes.
            s.fields.push_back({static_cast<uint32_t>(bodyAt + 11), 1, false});
            s.fields.push_back({static_cast<uint32_t>(bodyAt + 12), 4, false});
            s.fields.push_back({static_cast<uint32_t>(bodyAt + 28), 1, false});
        }
        if (pages == 1 && bodyAt + 11 <= s.bytes.size())
            s.fields.push_back({static_cast<uint32_t>(bodyAt + 7), 4, false}); // comment vendor length
        pos = bodyAt + body;
        ++pages;
    }
    return s;
}

std::vector<SSeed> StreamSeeds()
{
    std::vector<SSeed> seeds;
    std::string error;
    struct SShape {
        uint32_t channels, frames, rate, loop, mask;
    };
    for (const SShape& shape : {SShape{1, 2000, 22050, 0, 0}, SShape{2, 3000, 22050, 1000, 0},
                                SShape{6, 1500, 44100, 500, 0x3F}, SShape{4, 800, 22050, 0, 0}}) {
        Bytes ogg;
        if (tools::EncodeOggVorbis(Tone(shape.frames, shape.channels, 300), shape.channels, shape.rate, 0.0f, ogg, error))
            seeds.push_back(StreamSeed(tools::WriteStreamFile(ogg, shape.loop, shape.mask)));
    }
    // The sample music: each one stream file.
    const tools::CDataFolderWriter& samples = SampleSounds();
    for (uint32_t id : {0x06010001u, 0x06010002u})
        if (const Bytes* music = samples.FindFile(id))
            seeds.push_back(StreamSeed(*music));
    return seeds;
}

// libvorbis sizes a codebook from the entry count in its header (up to 2^24, length bytes and
// code words) before it has read the lengths; such a set-up costs up to this much whatever the
// stream's size. Everything else the source and the library take is far below it.
constexpr size_t kStreamAllocBound = 32u << 20;

// PCM a case decodes at most: the short seeds whole, the sample music's first seconds.
constexpr uint32_t kStreamDecodeBudget = 256u * 1024u;

void ReadStream(CSndFileReader& reader, uint32_t variant, SCaseResult& result)
{
    SND_STREAM_INFO info;
    const int r = SndGetStreamInfo(&reader, 0, &info);
    CSndVorbisSource source;
    if (FAILED(source.Open(&reader, 0))) {
        if (r == 0) {
            result.ok = false;
            result.problem = "stream information given for a stream that does not open";
        }
        return;
    }
    result.accepted = true;
    if (source.GetLoopBytes() > source.GetTotalBytes() || info.nTotalFrames != source.GetTotalFrames()) {
        result.ok = false;
        result.problem = "loop or frame counts that do not agree";
        return;
    }
    static char pcm[16384];
    uint32_t decoded = 0;
    for (;;) {
        uint32_t room = 1000 + (variant >> 8) % sizeof pcm;
        if (room > sizeof pcm)
            room = sizeof pcm;
        if (FAILED(source.Read(pcm, &room)) || room == 0 || (decoded += room) > kStreamDecodeBudget)
            break;
    }
    const uint32_t frames = source.GetTotalFrames();
    const uint32_t target =
        ((variant >> 12) & 1) ? 0xFFFFFFF0u : static_cast<uint32_t>((variant >> 13) % (uint64_t(frames) + 1));
    if (SUCCEEDED(source.Seek(target))) {
        uint32_t room = sizeof pcm;
        source.Read(pcm, &room);
    }
    source.Close();
}

SFormat StreamFormat()
{
    SFormat f;
    f.name = "sndstream";
    f.seeds = StreamSeeds();
    f.allocBound = kStreamAllocBound;
    f.encode = [](Bytes& b, CRandom& r) {
        if (r.Below(4))
            FixOggPages(b);
        ScrambleStream(b);
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CSndFileReader reader;
        if (reader.OpenMemory(p, static_cast<uint32_t>(n)) != SND_OK)
            return;
        ReadStream(reader, variant, result);
        reader.Close();
    };
    return f;
}

// ---- the file reader -----------------------------------------------------------------------------
// Reads at offsets and lengths around the source's end, each into a block that ends at a fence;
// one case in sixteen goes through a temp file (and opens the stream in it), the others
// through memory.

const std::wstring& SoundFilePath()
{
    static const std::wstring* path = [] {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        auto* p = new std::wstring(std::wstring(folder) + L"calyxo_robust_" + std::to_wstring(GetCurrentProcessId()) +
                                   L".snd");
        std::atexit([] { DeleteFileW(SoundFilePath().c_str()); });
        return p;
    }();
    return *path;
}

uint64_t EdgeValue(uint32_t pick, uint64_t n)
{
    switch (pick % 9) {
    case 0: return 0;
    case 1: return n ? n - 1 : 0;
    case 2: return n;
    case 3: return n + 1;
    case 4: return n / 2;
    case 5: return 0xFFFFFFFFu;
    case 6: return 0x100000000ull + n / 2;
    case 7: return ~0ull;
    default: return 32;
    }
}

SFormat FileReaderFormat()
{
    SFormat f;
    f.name = "sndfile";
    f.seeds = StreamSeeds();
    f.allocBound = kStreamAllocBound;
    f.encode = [](Bytes& b, CRandom& r) {
        if (r.Below(4))
            FixOggPages(b);
        ScrambleStream(b);
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CSndFileReader reader;
        const bool file = ((variant >> 8) & 15) == 0;
        if (file) {
            const std::wstring& path = SoundFilePath();
            HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
            DWORD written = 0;
            const bool wrote = h != INVALID_HANDLE_VALUE &&
                               (n == 0 || (WriteFile(h, p, static_cast<DWORD>(n), &written, nullptr) && written == n));
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
            char narrow[MAX_PATH * 2] = {};
            WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
            if (!wrote || reader.OpenFile(narrow) != SND_OK) {
                result.ok = false;
                result.problem = "cannot read back the temp file";
                return;
            }
        } else if (reader.OpenMemory(p, static_cast<uint32_t>(n)) != SND_OK) {
            return;
        }
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t pick = variant >> (12 + 5 * i);
            const uint64_t offset = EdgeValue(pick, n);
            const uint64_t wanted = EdgeValue(pick / 9 + i, n);
            const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(wanted, 0xFFFFFFFFu));
            // The destination holds at most what the source does; a read longer than that is
            // refused before it writes.
            uint8_t* dest = OutputBlock().Tail(std::min<uint64_t>(length, n));
            const int r = reader.Read(dest ? dest : OutputBlock().Tail(0), length, offset);
            // A read of nothing writes nothing, wherever it is asked for.
            const bool fits = offset <= n && length <= n - offset;
            if ((r == SND_OK) != fits && length != 0) {
                result.ok = false;
                result.problem = "read of " + std::to_string(length) + " at " + std::to_string(offset) + " answered " +
                                 std::to_string(r);
                return;
            }
            if (r == SND_OK && length && std::memcmp(dest, p + offset, length) != 0) {
                result.ok = false;
                result.problem = "read at " + std::to_string(offset) + " gave other bytes";
                return;
            }
        }
        result.accepted = true;
        if (file)
            ReadStream(reader, variant, result);
        reader.Close();
    };
    return f;
}

// ---- the engine's bank and stream-set files -----------------------------------------------------
// The whole case is one file: "_HBW" or "_DBW" through the device's bank loaders, "_L1G" with
// its own streams, or a stream-set header over an outside block (the case itself). The device
// lives on the bench's DirectSound system with its pool in a block of its own.

constexpr uint32_t kContainerPool = 16u << 20;

qel2::CSoundDevice* ContainerDevice()
{
    static qel2::CSoundDevice* device = [] {
        static qel2::CMemoryAllocator heap;
        static std::vector<uint8_t> block(kContainerPool + (1u << 20));
        heap.Init(block.data(), static_cast<uint32_t>(block.size()), qel2::kPoolAlignShift, qel2::kPoolMinClassShift,
                  qel2::kPoolBucketCount);
        const qel2::S_SOUND_DEVICE_DESC desc = {BenchSound().System(), nullptr, nullptr, 2, 48000, 2, 16, kContainerPool};
        return qel2::CSoundDevice::Create(1, desc, &heap);
    }();
    return device;
}

SFormat ContainerFormat()
{
    SFormat f;
    f.name = "sndcontainer";
    const tools::CDataFolderWriter& samples = SampleSounds();
    for (uint32_t id : {0x06000100u, 0x06000101u, 0x06000102u, 0x06000103u})
        if (const Bytes* file = samples.FindFile(id))
            f.seeds.push_back({*file, {{8, 4, false}}, static_cast<uint8_t>(id & 1)});
    if (const Bytes* set = samples.FindFile(0x06010005u))
        f.seeds.push_back({*set, {{8, 4, false}, {12, 4, false}, {20, 4, false}, {24, 4, false}, {28, 4, false}}, 2});
    if (const Bytes* music = samples.FindFile(0x06010003u)) {
        Bytes wrapped = tools::WriteStreamSet({*music});
        f.seeds.push_back({wrapped, {{8, 4, false}, {12, 4, false}, {20, 4, false}, {24, 4, false}}, 3});
    }
    f.prepare = [](std::string& reason) {
        if (!BenchSound().System() && !BenchSound().Create(reason))
            return false;
        if (!ContainerDevice()) {
            reason = "no sound device";
            return false;
        }
        return true;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        qel2::CSoundDevice* device = ContainerDevice();
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        const uint32_t usedBefore = device->GetPool().GetUsedSize();
        qel2::CResource* object = nullptr;
        uint64_t kept = 0;
        switch (variant & 3) {
        case 0:
            if (qel2::CSoundBankHeaderData* h = device->LoadBankHeader(&stream)) {
                kept = h->GetPayloadSize();
                object = h;
            }
            break;
        case 1:
            if (qel2::CSoundBankData* d = device->LoadBankData(&stream)) {
                kept = d->GetPayloadSize();
                object = d;
            }
            break;
        default: {
            const bool outside = ((variant >> 8) & 1) != 0;
            qel2::CSoundStreamset* set = outside ? device->LoadStreamsetFromMemory(&stream, p, static_cast<uint32_t>(n))
                                                 : device->LoadStreamset(&stream, nullptr, nullptr, 0);
            if (set) {
                kept = set->GetKeptSize();
                uint32_t offset = 0;
                for (uint32_t i = 0; set->GetStreamOffset(i, offset); ++i)
                    if (uint64_t(offset) + qel2::kStreamHeaderSize > set->GetReader().GetSize()) {
                        result.ok = false;
                        result.problem = "stream " + std::to_string(i) + " outside its source";
                    }
                if (set->GetStreamOffset(set->GetStreamCount(), offset)) {
                    result.ok = false;
                    result.problem = "an index past the table answered an offset";
                }
                object = set;
            }
            break;
        }
        }
        if (!object) {
            if (device->GetPool().GetUsedSize() != usedBefore) {
                result.ok = false;
                result.problem = "a refused file left pool memory behind";
            }
            return;
        }
        result.accepted = true;
        if (kept > n) {
            result.ok = false;
            result.problem = "kept " + std::to_string(kept) + " bytes from a file of " + std::to_string(n);
        }
        object->Release();
        if (device->GetPool().GetUsedSize() != usedBefore) {
            result.ok = false;
            result.problem = "pool memory not returned";
        }
    };
    return f;
}

} // namespace

std::vector<SFormat> SoundFormats()
{
    return {BankFormat(), BankVoiceFormat(), AdpcmFormat(), StreamFormat(), FileReaderFormat(), ContainerFormat()};
}

} // namespace robust

#include "tools/DataBuilder/Sound/SampleSounds.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/SoundTableWriters.h"
#include "tools/DataWriters/SoundWriters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

namespace {

constexpr std::uint32_t kInterfaceBankHeader = 0x06000100;
constexpr std::uint32_t kInterfaceBankData = 0x06000101;
constexpr std::uint32_t kWorldBankHeader = 0x06000102;
constexpr std::uint32_t kWorldBankData = 0x06000103;
constexpr std::uint32_t kAreaMusic = 0x06010001;
constexpr std::uint32_t kWorldEntryMusic = 0x06010002;
constexpr std::uint32_t kJingle = 0x06010003;
// Music track n is the stream 0x06010000 + n; the match plays tracks 46..50.
constexpr std::uint32_t kMatchMusicFirst = 0x06010000 + 46;
constexpr std::uint32_t kQuadAmbience = 0x06010004;
constexpr std::uint32_t kStreamSetSample = 0x06010005;
constexpr std::uint32_t kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

std::int16_t Clip(double v)
{
    return static_cast<std::int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// A tone gliding from f0 to f1 with a short attack and an exponential decay.
std::vector<std::int16_t> Chirp(double seconds, double f0, double f1, double level)
{
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> out(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / n;
        phase += kTwoPi * (f0 + (f1 - f0) * t) / kRate;
        const double env = std::min(1.0, i / 40.0) * std::exp(-4.0 * t);
        out[i] = Clip(level * env * std::sin(phase));
    }
    return out;
}

// Deterministic noise (a small linear congruential generator).
struct Noise {
    std::uint32_t state = 12345;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) / 8388608.0) - 1.0;
    }
};

// A stereo footstep: a low thump with filtered noise, slightly later on the right.
std::vector<std::int16_t> Footstep()
{
    const std::size_t n = kRate * 18 / 100;
    std::vector<std::int16_t> out(n * 2);
    Noise noise;
    double lowL = 0, lowR = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double thump = std::sin(kTwoPi * 70 * t) * std::exp(-t * 40);
        lowL += 0.2 * (noise.Next() - lowL);
        lowR += 0.2 * (noise.Next() - lowR);
        const double envL = std::exp(-t * 30);
        const double envR = t < 0.004 ? 0 : std::exp(-(t - 0.004) * 30);
        out[2 * i] = Clip(16000 * (thump * 0.8 + lowL * envL * 1.5));
        out[2 * i + 1] = Clip(14000 * (thump * 0.8 + lowR * envR * 1.5));
    }
    return out;
}

// Wind-like ambience: a one-second swell, then a two-second loop whose ends meet.
std::vector<std::int16_t> Ambience(std::uint32_t& loopStart)
{
    loopStart = kRate;
    const std::size_t n = kRate * 3;
    std::vector<std::int16_t> out(n);
    Noise noise;
    double low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        low += 0.05 * (noise.Next() - low);
        const double t = double(i) / kRate;
        const double swell = t < 1.0 ? t : 1.0;
        // The loop's level follows one period of a slow wave, so it joins without a step.
        const double wave = t < 1.0 ? 1.0 : 0.75 + 0.25 * std::cos(kTwoPi * (t - 1.0) / 2.0);
        out[i] = Clip(20000 * low * swell * wave);
    }
    return out;
}

// A small tune: a chord progression with a melody on top, stereo, `seconds` long.
std::vector<std::int16_t> Tune(double seconds, const double* roots, int chords, double tempo)
{
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> out(n * 2);
    const double beat = 60.0 / tempo;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const int bar = static_cast<int>(t / (4 * beat));
        const double root = roots[bar % chords];
        const double inBeat = std::fmod(t, beat) / beat;
        const double step = static_cast<int>(t / beat) % 4;
        const double melody = root * 2 * std::pow(2.0, (step == 1 ? 4 : step == 2 ? 7 : step == 3 ? 12 : 0) / 12.0);
        double pad = 0;
        for (double ratio : {1.0, 1.25992, 1.49831})
            pad += std::sin(kTwoPi * root * ratio * t);
        const double lead = std::sin(kTwoPi * melody * t) * std::exp(-inBeat * 3);
        out[2 * i] = Clip(3500 * pad + 6000 * lead);
        out[2 * i + 1] = Clip(3500 * pad + 4000 * lead);
    }
    return out;
}

void AddBank(CDataFolderWriter& writer, std::uint32_t headerId, std::uint32_t dataId, const S_SOUND_BANK& bank)
{
    std::vector<std::uint8_t> header, data;
    std::string error;
    if (!WriteSoundBankFiles(bank, header, data, error)) {
        std::fprintf(stderr, "sample bank 0x%08X: %s\n", headerId, error.c_str());
        return;
    }
    writer.AddFile(headerId, header);
    writer.AddFile(dataId, data);
}

// A short rising arpeggio, stereo: a jingle shorter than one stream buffer.
std::vector<std::int16_t> Jingle()
{
    const std::size_t n = kRate * 12 / 10;
    std::vector<std::int16_t> out(n * 2);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const int note = std::min(3, static_cast<int>(t / 0.2));
        const double local = t - note * 0.2;
        const double env = std::min(1.0, local * 200.0) * std::exp(-local * (note == 3 ? 3.0 : 8.0));
        const double v = std::sin(kTwoPi * notes[note] * t) + 0.3 * std::sin(kTwoPi * notes[note] * 2 * t);
        out[2 * i] = Clip(9000 * env * v);
        out[2 * i + 1] = Clip(8000 * env * v);
    }
    return out;
}

// Four channels of slow wind, each with its own noise, for the extensible-format path.
std::vector<std::int16_t> QuadAmbience()
{
    const std::size_t n = kRate * 3;
    std::vector<std::int16_t> out(n * 4);
    Noise noise;
    double low[4] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        for (int c = 0; c < 4; ++c) {
            low[c] += 0.04 * (noise.Next() - low[c]);
            const double wave = 0.7 + 0.3 * std::sin(kTwoPi * (t / 3.0 + c * 0.25));
            out[4 * i + c] = Clip(18000 * low[c] * wave);
        }
    }
    return out;
}

// A music file: one stream file, which the music player plays from the file's first byte.
std::vector<std::uint8_t> AddMusic(CDataFolderWriter& writer, std::uint32_t id, const char* name,
                                   const std::vector<std::int16_t>& pcm, std::uint32_t loopStart,
                                   std::uint32_t channels = 2)
{
    std::vector<std::uint8_t> ogg;
    std::string error;
    if (!EncodeOggVorbis(pcm, channels, kRate, 0.0f, ogg, error)) {
        std::fprintf(stderr, "sample music 0x%08X: %s\n", id, error.c_str());
        return {};
    }
    std::vector<std::uint8_t> stream = WriteStreamFile(ogg, loopStart, 0);
    writer.AddLooseFile(id, name, stream);
    return stream;
}

S_SOUND_ENTRY Entry(S_SOUND_LAYER layer, std::uint8_t priority, bool loops = false)
{
    S_SOUND_ENTRY e;
    e.nPriority = priority;
    e.nFlags = loops ? 1 : 0;
    e.layers.push_back(std::move(layer));
    return e;
}

} // namespace

void AddSampleSounds(CDataFolderWriter& writer)
{
    // Interface sounds: click, open, close, error.
    S_SOUND_BANK ui;
    ui.nPriorityBias = 10;
    ui.sounds.push_back(Entry(MakePcmLayer(Chirp(0.04, 1800, 1500, 14000), 1, kRate), 20));
    ui.sounds.push_back(Entry(MakePcmLayer(Chirp(0.12, 600, 1100, 12000), 1, kRate), 20));
    ui.sounds.push_back(Entry(MakePcmLayer(Chirp(0.12, 1100, 600, 12000), 1, kRate), 20));
    std::vector<std::int16_t> error = Chirp(0.1, 330, 320, 15000);
    const std::vector<std::int16_t> second = Chirp(0.15, 262, 250, 15000);
    error.resize(error.size() + kRate / 20, 0);
    error.insert(error.end(), second.begin(), second.end());
    ui.sounds.push_back(Entry(MakePcmLayer(error, 1, kRate), 30));
    // The character-make voice samples 24, 25 and 1 (sounds 4 to 6): short rising, falling and
    // level calls; the sound records give each voice its own pitch.
    ui.sounds.push_back(Entry(MakePcmLayer(Chirp(0.25, 280, 420, 13000), 1, kRate), 20));
    ui.sounds.push_back(Entry(MakePcmLayer(Chirp(0.25, 420, 260, 13000), 1, kRate), 20));
    ui.sounds.push_back(Entry(MakePcmLayer(Chirp(0.2, 330, 340, 13000), 1, kRate), 20));
    AddBank(writer, kInterfaceBankHeader, kInterfaceBankData, ui);

    // World sounds: a stereo ADPCM footstep and a looping ambience.
    S_SOUND_BANK world;
    world.nPriorityBias = 0;
    world.sounds.push_back(Entry(MakeAdpcmLayer(Footstep(), 2, kRate, 1017), 40));
    std::uint32_t loopStart = 0;
    S_SOUND_LAYER ambience = MakePcmLayer(Ambience(loopStart), 1, kRate);
    ambience.nLoopStart = loopStart;
    ambience.nFlags = 1;
    ambience.nVolumeOffset = -600;
    world.sounds.push_back(Entry(std::move(ambience), 10, true));
    AddBank(writer, kWorldBankHeader, kWorldBankData, world);

    const double area[] = {220.0, 174.61, 196.0, 164.81};
    const double entry[] = {261.63, 196.0, 220.0, 174.61};
    AddMusic(writer, kAreaMusic, "sound/area_music.stm", Tune(16.0, area, 4, 90), kRate * 4);
    AddMusic(writer, kWorldEntryMusic, "sound/world_entry.stm", Tune(12.0, entry, 4, 120), kRate * 2);
    const std::vector<std::uint8_t> jingle = AddMusic(writer, kJingle, "sound/jingle.stm", Jingle(), 0);
    const std::vector<std::uint8_t> quad = AddMusic(writer, kQuadAmbience, "sound/quad_ambience.stm", QuadAmbience(), 0, 4);
    // The match's music: tracks 46 and 47 (the named side's and the other side's), 48 and 49 (the
    // result for and against the own side) and 50 (a draw or a timeout).
    const double match[5][4] = {{293.66, 246.94, 261.63, 220.0}, {196.0, 164.81, 174.61, 146.83},
                                {261.63, 329.63, 392.0, 523.25}, {220.0, 207.65, 196.0, 174.61},
                                {246.94, 246.94, 220.0, 220.0}};
    const char* const matchNames[5] = {"sound/match_46.stm", "sound/match_47.stm", "sound/match_48.stm",
                                       "sound/match_49.stm", "sound/match_50.stm"};
    for (int i = 0; i < 5; ++i)
        AddMusic(writer, kMatchMusicFirst + static_cast<std::uint32_t>(i), matchNames[i], Tune(8.0, match[i], 4, 110), 0);
    // The entry tracker's music: track 51 when an errand is announced, 52 and 53 when one is
    // removed or finished.
    const double entries[3][4] = {{329.63, 392.0, 440.0, 392.0}, {220.0, 196.0, 174.61, 164.81},
                                  {261.63, 329.63, 392.0, 523.25}};
    const char* const entryNames[3] = {"sound/entry_51.stm", "sound/entry_52.stm", "sound/entry_53.stm"};
    for (int i = 0; i < 3; ++i)
        AddMusic(writer, 0x06010000 + 51 + static_cast<std::uint32_t>(i), entryNames[i], Tune(6.0, entries[i], 4, 100), 0);
    // The runs' zone's time-of-day music: track 54 by day and 55 by night, each played through
    // once before the area music comes back.
    const double dayTune[4] = {329.63, 293.66, 261.63, 293.66};
    const double nightTune[4] = {164.81, 146.83, 138.59, 123.47};
    AddMusic(writer, 0x06010000 + kSampleDayMusic, "sound/daytime_54.stm", Tune(8.0, dayTune, 4, 96), 0);
    AddMusic(writer, 0x06010000 + kSampleNightMusic, "sound/nighttime_55.stm", Tune(8.0, nightTune, 4, 72), 0);
    // A stream set with its streams inside: the jingle and the four-channel ambience.
    if (!jingle.empty() && !quad.empty())
        writer.AddLooseFile(kStreamSetSample, "sound/stream_set.l1g", WriteStreamSet({jingle, quad}));

    // The sound manager's tables. Bank 1 is the interface bank on row 0; banks 2 and 3 are the
    // area's world sounds on rows 1 (footsteps) and 2 (ambience), both from the world pair.
    writer.AddFile(0x06000002, BuildBankRecordTable({{0, 0, 0, 0},
                                                     {kInterfaceBankHeader & 0xFFFF, kInterfaceBankData & 0xFFFF, 0, 0},
                                                     {kWorldBankHeader & 0xFFFF, kWorldBankData & 0xFFFF, 1, 0},
                                                     {kWorldBankHeader & 0xFFFF, kWorldBankData & 0xFFFF, 2, 0}}));
    // Area 0 (before any area) loads only the interface bank; area 101 and the runs' zone add
    // the world banks.
    writer.AddFile(0x06000003, BuildBankSetTable({{0, {}}, {kSampleSoundArea, {2, 3}}, {kSampleRunZone, {2, 3}}}));
    // Volume groups 1..6 over the three rows.
    writer.AddFile(0x06000004, BuildVolumeGroupTable({{1, {0}}, {2, {1}}, {3, {2}}, {4, {1, 2}}, {5, {0}}, {6, {2}}}));
    // Area 101: music 1, alternatives 1 and 2, event music 2, an ordinary area. The runs' zone:
    // music 1, event music 2, and of kind 1, whose time of day picks tracks 54 and 55.
    writer.AddFile(0x0404000F, BuildAreaMusicTable({{kSampleSoundArea, 1, 1, 2, 2, 0, 0},
                                                    {kSampleRunZone, kSampleRunZoneMusic, kSampleDayMusic, kSampleNightMusic, 2, 1, 0}}));
}

} // namespace tools

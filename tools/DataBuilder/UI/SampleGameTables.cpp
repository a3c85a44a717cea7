#include "tools/DataBuilder/UI/SampleGameTables.h"

#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include <cstdint>
#include <cstring>

namespace tools {

namespace {

std::uint32_t FloatBits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A table with its key columns (all carrying values) and the given records.
Bytes Tagged(const char* tag, std::size_t columns, std::vector<S_TAGGED_RECORD_DESC> records = {})
{
    return BuildTaggedTable({tag, 0, std::vector<std::uint32_t>(columns, 1u), std::move(records)});
}

// count elements of size bytes, each filled with its own small pattern.
Bytes Elements(std::size_t count, std::size_t size, std::uint8_t seed)
{
    Bytes b(count * size);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(seed + i % size);
    return b;
}

S_TAGGED_RECORD_DESC Record(std::vector<std::int32_t> keys, std::int32_t count, std::size_t size, std::uint8_t seed)
{
    return {std::move(keys), count, Elements(static_cast<std::size_t>(count), size, seed)};
}

// The model data set's raw resources: BODT 43 with its BODF files and WAPT 26 (the item table
// comes with the look tables).
void AddSampleModelData(CDataFolderWriter& writer)
{
    // Entry 0 has both pairs, entry 1 (a negative value at 124) only its first.
    const S_BODT_ENTRY_DESC both{0, 1, 2, 1.0f, 3, 4, 0.5f};
    const S_BODT_ENTRY_DESC firstOnly{0, 5, 6, 1.0f, 0, 0, -1.0f};
    writer.AddFile(0x0105002B, BuildBodt({both, firstOnly}));
    for (std::uint32_t n = 1; n <= 6; ++n) {
        std::vector<BodfRecord> records(2 + n % 3);
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].fill(static_cast<std::uint8_t>(16 * n + i));
        writer.AddFile(0x01060000 + n, BuildBodf(records));
    }
    // The weapon link keys the motion entries name (key 0 and on): knots at 0, 0.5, 1 and 1.5,
    // each putting the whole weight of a hand's link on its first link node for either gender:
    // the left grip (left links 36, 34, 59, 3, 6 and 38, 36, 61, 3, 6) and the right grip (right
    // links 38, 33, 3, 36, 34 and 40, 35, 3, 38, 36: their second nodes, 33 and 35), in both
    // position (sets a and c) and rotation (sets b and d).
    std::vector<S_WAPT_RECORD_DESC> knots(4);
    for (std::size_t i = 0; i < knots.size(); ++i) {
        knots[i].position = 0.5f * static_cast<float>(i);
        knots[i].a = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        knots[i].b = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        knots[i].c = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        knots[i].d = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    }
    writer.AddFile(0x0105001A, BuildWapt(0, knots));
}

} // namespace

void AddSampleGameTables(CDataFolderWriter& writer)
{
    AddSampleModelData(writer);
    // The looks' and motions' tables: the runs' people wear the sample items.
    AddSampleLookTables(writer);
    writer.AddFile(0x0105001B, Tagged("MTRT0001", 6, {Record({1, 0, 0, 1, 0, 0}, 5, 1, 0x30)}));
    writer.AddFile(0x01050013, Tagged("MTT10001", 6, {Record({1, 1, 0, 0, 0, 0}, 1, 64, 0x60)}));

    // Sound settings: the interface sounds of the user interface (bank 1), a footstep (bank 2)
    // and an ambience (bank 3, kept while out of range); row parameters for the rows 0..2.
    struct S_SAMPLE_SOUND {
        std::uint32_t nId, nBank, nSound, nMin, nMax;
        float fLowPitch, fHighPitch;
        std::uint32_t bPersistent;
    };
    const S_SAMPLE_SOUND samples[] = {
        {102, 1, 0, 100, 3000, 0.0f, 0.0f, 0}, {103, 1, 1, 100, 3000, 0.0f, 0.0f, 0},
        {109, 1, 2, 100, 3000, 0.0f, 0.0f, 0}, {112, 1, 0, 100, 3000, 0.0f, 0.0f, 0},
        {114, 1, 3, 100, 3000, 0.0f, 0.0f, 0}, {201, 2, 0, 100, 3000, -0.05f, 0.05f, 0},
        // A window shown (104), a group change (113), a map ping (118), the match's start (906).
        {104, 1, 1, 100, 3000, 0.0f, 0.0f, 0}, {113, 1, 0, 100, 3000, 0.0f, 0.0f, 0},
        {118, 1, 0, 100, 3000, 0.0f, 0.0f, 0}, {906, 1, 1, 100, 3000, 0.0f, 0.0f, 0},
        {301, 3, 1, 200, 4000, 0.0f, 0.0f, 1},
    };
    std::vector<S_SAMPLE_SOUND> all(std::begin(samples), std::end(samples));
    // The character-make voices: interface sounds 4 to 6, voice 1 lowest and voice 8 highest.
    for (std::uint32_t i = 0; i < kSampleVoiceSampleCount; ++i)
        for (std::uint32_t voice = 1; voice <= kSampleVoiceCount; ++voice) {
            const float pitch = (static_cast<float>(voice) - 4.5f) * 0.08f;
            all.push_back({SampleVoiceSoundId(i, voice), 1, 4 + i, 100, 3000, pitch, pitch, 0});
        }
    // The motion sounds: the calls of the voices at pitches of their own, heard up to 5000 units
    // from the character.
    const struct {
        std::int32_t nMotion;
        std::uint32_t nSound;
        float fPitch;
    } motions[kSampleMotionCount] = {{2, 4, 0.15f}, {4, 6, 0.0f}, {5, 4, -0.1f}, {6, 4, 0.25f}, {7, 5, 0.1f}, {27, 5, -0.3f}};
    for (const auto& m : motions)
        all.push_back({SampleMotionSoundId(m.nMotion), 1, m.nSound, 100, 5000, m.fPitch, m.fPitch, 0});
    std::vector<S_SOUND_RECORD_DESC> sounds;
    for (const S_SAMPLE_SOUND& sample : all) {
        S_SOUND_RECORD_DESC s;
        s.nKey = sample.nId;
        const std::uint32_t words[7] = {sample.nBank, sample.nSound, sample.nMin, sample.nMax, FloatBits(sample.fLowPitch),
                                        FloatBits(sample.fHighPitch), sample.bPersistent};
        for (int w = 0; w < 7; ++w)
            for (int b = 0; b < 4; ++b)
                s.data[4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
        sounds.push_back(s);
    }
    // Row parameters: priority, volume (float bits), voice limit.
    std::vector<S_SOUND_GROUP_DESC> groups = {
        {0, {{60, FloatBits(1.0f), 8}}}, {1, {{40, FloatBits(0.8f), 6}}}, {2, {{20, FloatBits(0.6f), 4}}}};
    writer.AddFile(0x06000001, BuildSoundSet(0, sounds, groups));

    writer.AddFile(0x06000005, BuildMrt({{0x00010001u, 1}, {0x00010002u, 2}, {0x00020001u, 3}}));

    // The environment file is read into a 452160-byte record: header and zero body fill it.
    writer.AddFile(kSampleEnvironmentFileId, BuildSzf(0, Bytes(452160 - 12, 0)));
}

} // namespace tools

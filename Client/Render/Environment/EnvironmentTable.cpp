/*
 * Loads the environment table from a file image and hands out views of it by weather kind. Parse
 * checks the header and exact size, copies the payload, then premultiplies the gradient colours
 * and limits their hour indices, so readers get prepared data. SelectKeys gathers the hourly
 * arrays of one weather into the entry order that EvaluateEnvironmentShading reads. Weather kinds
 * count from 1, and they map to two different indexes depending on the block.
 */
#include "Client/Render/Environment/EnvironmentTable.h"

#include <algorithm>
#include <cstring>

#include "Client/Data/Formats/EnvironmentFile.h"

const int kGradientBandColumns[kGradientBands] = {0, 1, 3, 6, 9, 11, 12, 13, 14, 18, 22, 23};

namespace {

// Scales the colour by its alpha, drops fractions and makes the result opaque: 0x80C86440 becomes
// 0xFF643220.
uint32_t Premultiply(uint32_t argb)
{
    const float a = static_cast<float>(argb >> 24) / 255.0f;
    const uint32_t r = static_cast<uint32_t>(static_cast<float>((argb >> 16) & 0xFF) * a);
    const uint32_t g = static_cast<uint32_t>(static_cast<float>((argb >> 8) & 0xFF) * a);
    const uint32_t b = static_cast<uint32_t>(static_cast<float>(argb & 0xFF) * a);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

} // namespace

// Kind 6 uses slot 6, so slot 5 is never returned. Kind 7 has no slot and gives -1, unlike in
// WeatherKindToIndex.
int EightSlotOfWeatherKind(int weatherKind)
{
    static const int kSlots[6] = {0, 1, 2, 3, 4, 6};
    return weatherKind >= 1 && weatherKind <= 6 ? kSlots[weatherKind - 1] : -1;
}

int WeatherKindToIndex(int weatherKind)
{
    return weatherKind >= 1 && weatherKind <= 7 ? weatherKind - 1 : -1;
}

void S_ENVIRONMENT_TABLE::Clear()
{
    m_nMagic = m_nVersion = m_nWord = 0;
    std::memset(m_anPayload, 0, sizeof(m_anPayload));
}

bool S_ENVIRONMENT_TABLE::Parse(const uint8_t* data, size_t size)
{
    if (!data)
        return false;
    S_SZF_HEADER header{};
    const uint8_t* body = CheckSzfHeader(header, data, size);
    std::memcpy(&m_nMagic, header.szMagic, 4);
    std::memcpy(&m_nVersion, header.szVersion, 4);
    m_nWord = header.nWord;
    // The null test comes first, so the size is compared only once the header was accepted. On
    // failure the payload stays as it was, but the magic, version and word are already
    // overwritten.
    if (!body || size - kSzfHeaderSize != kEnvironmentPayloadSize)
        return false;
    std::memcpy(m_anPayload, body, kEnvironmentPayloadSize);
    for (int w = 0; w < 7; ++w) {
        auto* record = reinterpret_cast<S_SKY_GRADIENT_RECORD*>(
            reinterpret_cast<uint8_t*>(m_anPayload) + kEnvGradientOffset + kEnvGradientRecordSize * w);
        for (int b = 0; b < kGradientBands; ++b) {
            for (uint32_t& colour : record->anColours[b])
                colour = Premultiply(colour);
            // The hour indices bound the gradient's 24 rows: kept inside them, second not
            // before first.
            uint32_t& first = record->anHours[b][0];
            uint32_t& second = record->anHours[b][1];
            // The first index is limited before the second is compared with it: (20, 5) becomes
            // (20, 20) and (30, 40) becomes (23, 23).
            first = std::min<uint32_t>(first, 23);
            second = std::min<uint32_t>(std::max(second, first), 23);
        }
    }
    return true;
}

float S_ENVIRONMENT_TABLE::GetFloat(size_t byteOffset) const
{
    float f;
    std::memcpy(&f, At(byteOffset), sizeof(f));
    return f;
}

float S_ENVIRONMENT_TABLE::GetWeatherRow(int row, int weatherIndex) const
{
    // A row holds 7 floats, one per weather, hence 28 bytes. Row 2, index 3 is 68 bytes into the
    // block.
    return GetFloat(kEnvWeatherRowsOffset + 28 * row + 4 * weatherIndex);
}

const S_SKY_GRADIENT_RECORD& S_ENVIRONMENT_TABLE::GetGradient(int weatherIndex) const
{
    return *reinterpret_cast<const S_SKY_GRADIENT_RECORD*>(At(kEnvGradientOffset + kEnvGradientRecordSize * weatherIndex));
}

// Stores pointers, not copies, so the keys depend on the table staying alive. A kind without a
// slot returns false and leaves the keys untouched.
bool S_ENVIRONMENT_TABLE::SelectKeys(int weatherKind, S_ENVIRONMENT_KEYS& keys) const
{
    const int slot = EightSlotOfWeatherKind(weatherKind);
    if (slot < 0)
        return false;
    // The S blocks are indexed by kind minus one, the groups by slot: kind 6 uses 5 in one and 6
    // in the other.
    const size_t w = static_cast<size_t>(weatherKind - 1);
    auto group = [&](size_t g) {
        // Groups from 17 on lie in a second block and are counted from its start.
        const size_t base = g < 17 ? kEnvGroupsLowOffset + kEnvGroupSize * g : kEnvGroupsHighOffset + kEnvGroupSize * (g - 17);
        return At(base + kEnvHourlySize * static_cast<size_t>(slot));
    };
    // Entries 0..13 are groups G0..G13; 14 and 15 the fog distances of G15 and G16; 16 the
    // scatter-fog colour of G14.
    for (size_t e = 0; e < 14; ++e)
        keys.apKeys[e] = group(e);
    keys.apKeys[14] = group(15);
    keys.apKeys[15] = group(16);
    keys.apKeys[16] = group(14);
    for (size_t e = 17; e < 20; ++e)
        keys.apKeys[e] = group(e);
    keys.apKeys[20] = At(kEnvS0Offset + kEnvHourlySize * w);
    keys.apKeys[21] = At(kEnvS1Offset + kEnvHourlySize * w);
    keys.apKeys[22] = At(kEnvS2Offset + kEnvS2RecordSize * w);
    keys.apKeys[23] = At(kEnvS3Offset + kEnvHourlySize * w);
    keys.apKeys[24] = At(kEnvS4Offset + kEnvHourlySize * w);
    keys.apKeys[25] = At(kEnvS5Offset + kEnvS5RecordSize * w);
    keys.apKeys[26] = At(kEnvS6Offset + kEnvHourlySize * w);
    return true;
}

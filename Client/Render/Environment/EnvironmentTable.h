#pragma once
// The area's environment table ("SZF " file 0x020B0000 | index): hourly light, fog, cloud and
// sky keys for each weather kind, the light-path elevation rows, the sky gradient records and the
// per-weather cloud parameters. The holder keeps the file's header words and its payload; a key
// set points into the holder at the arrays of one weather kind.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kEnvironmentTableFileBase = 0x020B0000u;
constexpr size_t kEnvironmentTableFileSize = 45188;
constexpr size_t kEnvironmentPayloadSize = 45176;
constexpr size_t kEnvironmentPayloadWords = kEnvironmentPayloadSize / 4;

// Byte offsets inside the payload.
constexpr size_t kEnvGroupSize = 768;           // eight slots of 24 hourly items
constexpr size_t kEnvHourlySize = 96;           // 24 items
constexpr size_t kEnvGroupsLowOffset = 0;       // G0..G16
constexpr size_t kEnvGroupsHighOffset = 13132;  // G17..G19
constexpr size_t kEnvLightPathOffset = 15436;   // 56 rows of 24 floats
constexpr size_t kEnvGradientOffset = 20812;    // 7 records of 288 bytes
constexpr size_t kEnvGradientRecordSize = 288;
constexpr size_t kEnvWeatherRowsOffset = 22832; // 4 rows of 7 floats
constexpr size_t kEnvS0Offset = 22944;
constexpr size_t kEnvS1Offset = 23616;
constexpr size_t kEnvS2Offset = 24288;
constexpr size_t kEnvS2RecordSize = 2024;
constexpr size_t kEnvS3Offset = 38456;
constexpr size_t kEnvS4Offset = 39128;
constexpr size_t kEnvS5Offset = 39800;
constexpr size_t kEnvS5RecordSize = 672;
constexpr size_t kEnvS6Offset = 44504;

constexpr int kEnvironmentKeyCount = 27;
constexpr int kGradientBands = 12;
// The gradient column of each band.
extern const int kGradientBandColumns[kGradientBands];

// Sky gradient record of one weather index (288 bytes): 12 bands of {first, second} hour
// indices, then 12 bands of four 0xAARRGGBB colours.
struct S_SKY_GRADIENT_RECORD {
    uint32_t anHours[kGradientBands][2]; // +0
    uint32_t anColours[kGradientBands][4]; // +96
};
static_assert(sizeof(S_SKY_GRADIENT_RECORD) == kEnvGradientRecordSize, "a gradient record is 288 bytes");

// A key set: 27 pointers at hourly arrays of the holder (null: no key).
struct S_ENVIRONMENT_KEYS {
    const uint32_t* apKeys[kEnvironmentKeyCount] = {};
};

class S_ENVIRONMENT_TABLE {
public:
    S_ENVIRONMENT_TABLE() { Clear(); }
    void Clear();

    // Validates a whole file image (magic "SZF ", version "0111", payload of exactly 45176
    // bytes), copies it into the holder and premultiplies the gradient colours by their alpha.
    // On failure the payload keeps its previous content (the header words show what was read).
    bool Parse(const uint8_t* data, size_t size);

    // Word i of the payload (little-endian file order).
    const uint32_t* GetWords() const { return m_anPayload; }
    const uint32_t* At(size_t byteOffset) const { return m_anPayload + byteOffset / 4; }
    float GetFloat(size_t byteOffset) const;
    // Weather parameter row r (0 cover, 1 density, 2 wind angle, 3 scroll speed) of index w.
    float GetWeatherRow(int row, int weatherIndex) const;
    // Light-path row r (24 hourly floats).
    const uint32_t* GetLightPathRow(int row) const { return At(kEnvLightPathOffset + kEnvHourlySize * row); }
    const S_SKY_GRADIENT_RECORD& GetGradient(int weatherIndex) const;
    // The key set of a weather kind 1..6; false (keys untouched) for other kinds.
    bool SelectKeys(int weatherKind, S_ENVIRONMENT_KEYS& keys) const;

    uint32_t GetMagic() const { return m_nMagic; }
    uint32_t GetVersion() const { return m_nVersion; }
    uint32_t GetWord() const { return m_nWord; }

private:
    uint32_t m_nMagic = 0;
    uint32_t m_nVersion = 0;
    uint32_t m_nWord = 0;
    uint32_t m_anPayload[kEnvironmentPayloadWords];
};

// The slot of weather kind 1..6 in an eight-slot group (kind 6 reads slot 6); -1 otherwise.
int EightSlotOfWeatherKind(int weatherKind);
// kind - 1 for kinds 1..7, else -1.
int WeatherKindToIndex(int weatherKind);

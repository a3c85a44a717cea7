#pragma once
// The eight body presets of character make: where each preset character stands in the make
// scene and the look it starts with, and the height slider that gives each preset's height.
#include <cstdint>

struct S_CHARACTER_PRESET {
    int32_t nLateral;      // offset in the make scene's frame
    int32_t nDepth;
    int32_t nYaw;          // degrees
    uint8_t nBodyType;
    uint16_t nShapeSlider;
    uint16_t nHeightScale; // percent
    int32_t nSex;
    int32_t nLookPart9;
    int32_t nLookPart8;
    int32_t nLookPart8B;
    int32_t nLookTone;
    int32_t nLookColour8;
    int32_t nLookColour9;
    int32_t nLookColour10;
    int32_t nVoiceType;
};

struct S_PRESET_HEIGHT_SLIDER {
    uint16_t nShape;
    uint16_t nHeightSlider;
};

constexpr int32_t kCharacterPresetCount = 8;
// The preset number given for a (sex, body type) pair no row has.
constexpr int32_t kNoBodyPreset = 9;

extern const S_CHARACTER_PRESET g_aCharacterPresets[kCharacterPresetCount];
// Filled by FillPresetHeightSliders (the preview task does it once when it is made).
extern S_PRESET_HEIGHT_SLIDER g_aPresetHeightSliders[kCharacterPresetCount];

void FillPresetHeightSliders();
// The preset number (1 to 8) of the first row with both values equal; 9 when none.
int32_t FindBodyPreset(int32_t sex, int32_t bodyType);

// The tones the make window offers, choice 1 to 8.
constexpr int32_t kToneChoiceCount = 8;
extern const uint8_t g_aToneChoices[kToneChoiceCount];

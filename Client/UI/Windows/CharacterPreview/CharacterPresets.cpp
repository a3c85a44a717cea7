/*
 * Holds the preset table and the functions that work from it. FillPresetHeightSliders derives a
 * slider value from each row's height scale and must run before g_aPresetHeightSliders is read,
 * since that array starts as zeros.
 */
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"

#include "Client/Base/BodyValue.h"

const S_CHARACTER_PRESET g_aCharacterPresets[kCharacterPresetCount] = {
    // lateral, depth, yaw, body type, shape, height scale, sex, part 9, part 8, part 8B, tone,
    // colour 8, colour 9, colour 10, voice
    {-240, 120, 20, 1, 50, 92, 1, 1, 1, 1, 3, 4, 1, 1, 1},
    {-170, 90, 15, 2, 50, 98, 1, 2, 2, 1, 9, 7, 7, 1, 1},
    {-100, 50, 10, 3, 50, 103, 1, 3, 3, 1, 6, 3, 6, 3, 1},
    {-30, 0, 5, 4, 50, 98, 1, 6, 4, 1, 4, 6, 3, 5, 1},
    {50, 0, -5, 4, 50, 83, 2, 2, 6, 1, 2, 4, 5, 8, 1},
    {110, 50, -8, 3, 50, 101, 2, 3, 2, 1, 5, 1, 4, 4, 1},
    {170, 90, -11, 2, 50, 98, 2, 18, 3, 1, 1, 5, 3, 2, 1},
    {230, 120, -14, 1, 50, 95, 2, 1, 1, 1, 13, 3, 2, 2, 1},
};

S_PRESET_HEIGHT_SLIDER g_aPresetHeightSliders[kCharacterPresetCount] = {};

const uint8_t g_aToneChoices[kToneChoiceCount] = {1, 2, 3, 4, 5, 6, 9, 13};

void FillPresetHeightSliders()
{
    for (int32_t i = 0; i < kCharacterPresetCount; ++i) {
        const S_CHARACTER_PRESET& row = g_aCharacterPresets[i];
        g_aPresetHeightSliders[i].nShape = row.nShapeSlider;
        g_aPresetHeightSliders[i].nHeightSlider =
            static_cast<uint16_t>(ComputeBodySliderValue(row.nBodyType, row.nSex, row.nHeightScale));
    }
}

// A preset number is the row index plus one: sex 2 with body type 3 first matches index 5 and
// gives 6. Callers must rule out kNoBodyPreset before they turn the result back into an index.
int32_t FindBodyPreset(int32_t sex, int32_t bodyType)
{
    for (int32_t i = 0; i < kCharacterPresetCount; ++i)
        if (g_aCharacterPresets[i].nSex == sex && g_aCharacterPresets[i].nBodyType == bodyType)
            return i + 1;
    return kNoBodyPreset;
}

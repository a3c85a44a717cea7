#pragma once
// The benchmark's three resolution presets and the panel beside the preset buttons that shows
// one preset's summary: ten rows of a label and the preset's value.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUILabel;

// One preset: its full-screen size and the option bytes 167..177 it writes (171 is not written).
struct S_BENCHMARK_PRESET {
    int32_t nWidth;
    int32_t nHeight;
    const wchar_t* pszSize;  // the resolution row's argument
    uint8_t abOptions[11];   // bytes 167..177
};

enum EBenchmarkPreset : int { PRESET_1024 = 0, PRESET_1280 = 1, PRESET_800 = 2, PRESET_COUNT = 3 };
constexpr int kFirstPresetOption = 167;
constexpr int kUnwrittenPresetOption = 171;

const S_BENCHMARK_PRESET& GetBenchmarkPreset(int preset);

class CPresetInfoPanel : public CUIWindow {
public:
    static constexpr int kRowCount = 10;

    CPresetInfoPanel();

    // Makes the labels and value controls; false when one cannot be made.
    bool Build();
    void ShowPreset(int preset);
    void ShowPreset1024() { ShowPreset(PRESET_1024); }
    void ShowPreset1280() { ShowPreset(PRESET_1280); }
    void ShowPreset800() { ShowPreset(PRESET_800); }

    CUILabel* GetValueControl(int row) const { return row >= 0 && row < kRowCount ? m_apValues[row] : nullptr; }
    float GetLabelColumnWidth() const { return m_fLabelWidth; }

private:
    CUILabel* m_apLabels[kRowCount] = {};
    CUILabel* m_apValues[kRowCount] = {};
    float m_fLabelWidth = 0.0f;
};

#pragma once
// The keyboard side of the preset picker: the current preset (1 to 8), moved by the cursor keys
// with wraps and chosen by the confirm key. Every draw tells the preview task which preset to
// highlight.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CPresetPicker : public CUIControl {
public:
    static constexpr int32_t kPresetCount = 8;

    CPresetPicker();

    void Draw() override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

    int32_t GetPreset() const { return m_nPreset; }
    void SetPreset(int32_t preset);

private:
    int32_t m_nPreset = 1;
};

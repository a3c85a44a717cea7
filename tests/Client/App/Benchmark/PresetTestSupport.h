#pragma once
// Shared pieces of the start screen's tests: option targets that record which apply functions a
// preset ran, in order, and entries of the display-mode list the presets look in.
#include "Client/Base/DisplaySettings.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/UI/Windows/Options/OptionApply.h"

#include <string>
#include <vector>

namespace presettest {

class CRecordingTargets : public IOptionTargets {
public:
    std::vector<std::string> calls;
    void ApplyRendererLevel() override { calls.push_back("167"); }
    void ApplyRenderFlag() override { calls.push_back("168"); }
    void ApplyActorRange() override { calls.push_back("170"); }
    void ApplyOptionalEffects() override { calls.push_back("171"); }
    void ApplyEffectCount() override { calls.push_back("172"); }
    void ApplyGraphicsQuality() override { calls.push_back("173"); }
    void ApplyLevelMember() override { calls.push_back("174"); }
    void ApplyWorldSwitch() override { calls.push_back("175"); }
    void ApplyEngineSetting() override { calls.push_back("176"); }
    void ApplyModuleDrawing() override { calls.push_back("177"); }
    void ApplyDisplayMode() override { calls.push_back("mode " + std::to_string(g_DisplayModeOptions.nSelected)); }
};

inline S_DISPLAY_MODE_ENTRY ModeEntry(uint32_t windowed, uint32_t w, uint32_t h)
{
    S_DISPLAY_MODE_ENTRY e = {};
    e.nWindowed = windowed;
    e.nOne = 1;
    e.combo.nWidth = w;
    e.combo.nHeight = h;
    e.combo.nFormat = 22;
    return e;
}

} // namespace presettest

#include "Client/UI/Windows/Options/OptionApply.h"

#include "Client/Data/UserOptions.h"
#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Input/UIIme.h"

namespace {
constexpr int kKeySetModeByte = 17;
constexpr int32_t kEditBoxTypeCode = 5;

IOptionTargets s_DefaultTargets;
CServiceSlot<IOptionTargets> s_Slot(s_DefaultTargets);
} // namespace

// The water quality (176) and the sky's cloud renderer (177) belong to world rendering above the
// windows: the program's targets apply these two.
void IOptionTargets::ApplyEngineSetting() {}

void IOptionTargets::ApplyModuleDrawing() {}

// The effect-command task lies above the windows: the program's targets apply these two.
void IOptionTargets::ApplyOptionalEffects() {}

void IOptionTargets::ApplyEffectCount() {}

void IOptionTargets::ApplyActorRange()
{
    ApplyActorRangeOption();
}

IOptionTargets& GetOptionTargets()
{
    return s_Slot.Get();
}

IOptionTargets* SetOptionTargets(IOptionTargets* pTargets)
{
    return s_Slot.Install(pTargets);
}

void ApplyKeySetMode(int32_t)
{
    const bool setB = g_UserOptions.OptionBytes[kKeySetModeByte] == 1;
    CUIElement* pFocus = CUIElement::GetFocus();
    if (pFocus == nullptr || pFocus->GetTypeCode() != kEditBoxTypeCode)
        g_UIIme.SetFocusState(setB);
    // The bindings take the set from the same option byte, rebuild their lookups and tell the
    // windows that show key names to refresh them.
    g_KeyBindings.ApplyOptions();
}

void ApplyOption167(int32_t) { GetOptionTargets().ApplyRendererLevel(); }
void ApplyOption168(int32_t) { GetOptionTargets().ApplyRenderFlag(); }
void ApplyGraphicsQuality(int32_t) { GetOptionTargets().ApplyGraphicsQuality(); }
void ApplyOption174(int32_t) { GetOptionTargets().ApplyLevelMember(); }
void ApplyOption175(int32_t) { GetOptionTargets().ApplyWorldSwitch(); }
void ApplyOption176(int32_t) { GetOptionTargets().ApplyEngineSetting(); }
void ApplyOption177(int32_t) { GetOptionTargets().ApplyModuleDrawing(); }
void ApplyScreenGamma(int32_t) { GetOptionTargets().ApplyGamma(); }
void ApplyOptionalEffects(int32_t) { GetOptionTargets().ApplyOptionalEffects(); }
void ApplyEffectCount(int32_t) { GetOptionTargets().ApplyEffectCount(); }
void ApplyActorRange(int32_t) { GetOptionTargets().ApplyActorRange(); }
void ApplyMusicOptions(int32_t) { GetOptionTargets().ApplyMusic(); }
void ApplySoundGroup1(int32_t) { GetOptionTargets().ApplySoundGroup(1); }
void ApplySoundGroup2(int32_t) { GetOptionTargets().ApplySoundGroup(2); }
void ApplySoundGroup3(int32_t) { GetOptionTargets().ApplySoundGroup(3); }
void ApplySoundGroup4(int32_t) { GetOptionTargets().ApplySoundGroup(4); }
void ApplySoundGroup5(int32_t) { GetOptionTargets().ApplySoundGroup(5); }
void ApplySoundGroup6(int32_t) { GetOptionTargets().ApplySoundGroup(6); }

void ApplySoundGroups(int32_t)
{
    for (int group = 1; group <= 6; ++group)
        GetOptionTargets().ApplySoundGroup(group);
}

void ApplyDisplayMode(int32_t) { GetOptionTargets().ApplyDisplayMode(); }

void ApplyPresetOptions()
{
    ApplyDisplayMode(0);
    ApplyOption167(0);
    ApplyOption168(0);
    ApplyActorRange(0);
    ApplyEffectCount(0);
    ApplyGraphicsQuality(0);
    ApplyOption174(0);
    ApplyOption175(0);
    ApplyOption176(0);
    ApplyOption177(0);
}

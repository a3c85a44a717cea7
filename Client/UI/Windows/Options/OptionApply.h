#pragma once
// The apply functions of the option pages: each carries one option byte of the user option block
// into the part of the program that owns it. The render, effect and sound owners live in the
// program's set-up and are reached through IOptionTargets; the key bindings and the input method
// belong to the UI and are called directly.
#include <cstdint>

class IOptionTargets {
public:
    virtual ~IOptionTargets() = default;

    // Scene render task (the byte is read by the owner).
    virtual void ApplyRendererLevel() {}   // 167
    virtual void ApplyRenderFlag() {}      // 168
    virtual void ApplyGraphicsQuality() {} // 173
    virtual void ApplyLevelMember() {}     // 174
    virtual void ApplyWorldSwitch() {}     // 175
    virtual void ApplyEngineSetting();     // 176
    virtual void ApplyModuleDrawing();     // 177
    virtual void ApplyGamma() {}           // 166
    // Effect-command task.
    virtual void ApplyOptionalEffects();   // 171
    virtual void ApplyEffectCount();       // 172
    // Actor display range.
    virtual void ApplyActorRange();        // 170
    // Sound: music mode and volume with the restart flag; one sound group (1..6).
    virtual void ApplyMusic() {}
    virtual void ApplySoundGroup(int /*group*/) {}
    // The display mode the resolution drop-down chose.
    virtual void ApplyDisplayMode() {}
};

IOptionTargets& GetOptionTargets();
IOptionTargets* SetOptionTargets(IOptionTargets* pTargets);

void ApplyKeySetMode(int32_t);
void ApplyOption167(int32_t);
void ApplyOption168(int32_t);
void ApplyGraphicsQuality(int32_t);
void ApplyOption174(int32_t);
void ApplyOption175(int32_t);
void ApplyOption176(int32_t);
void ApplyOption177(int32_t);
void ApplyScreenGamma(int32_t);
void ApplyOptionalEffects(int32_t);
void ApplyEffectCount(int32_t);
void ApplyActorRange(int32_t);
void ApplyMusicOptions(int32_t);
void ApplySoundGroup1(int32_t);
void ApplySoundGroup2(int32_t);
void ApplySoundGroup3(int32_t);
void ApplySoundGroup4(int32_t);
void ApplySoundGroup5(int32_t);
void ApplySoundGroup6(int32_t);
void ApplySoundGroups(int32_t);
void ApplyDisplayMode(int32_t);

// The start screen's presets: after writing the display-mode index and the bytes 167..177,
// the display mode and then 167, 168, 170, 172, 173, 174, 175, 176, 177 in this order.
void ApplyPresetOptions();

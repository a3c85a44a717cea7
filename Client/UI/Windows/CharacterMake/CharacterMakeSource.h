#pragma once
// What the character make screens ask of the rest of the program: the look of the make actor
// (read and changed through the character preview task), the actor under a screen point (the
// graphics task's pick). The look operations are the preview task's by
// default; the program installs a source that also picks, and
// tests install fakes.
#include <cstddef>
#include <cstdint>

class ICharacterMakeSource {
public:
    virtual ~ICharacterMakeSource() = default;

    // ---- The make actor's look (0 from every getter without the actor) ----
    virtual int32_t GetMakeActorId();
    virtual bool HasMakeActor();
    virtual int32_t GetBodyPresetIndex();
    virtual int32_t GetLookPart9();
    virtual int32_t GetLookPart8();
    virtual int32_t GetLookPart8B();
    virtual int32_t GetLookColour9();
    virtual int32_t GetLookColour10();
    virtual int32_t GetLookColour8();
    virtual int32_t GetLookToneChoice();
    virtual int32_t GetVoiceType();
    virtual int32_t GetShapeSlider();
    virtual int32_t GetHeightSlider();
    virtual int32_t GetBirthMonth();
    virtual int32_t GetBirthDay();
    // The name parts, terminated, cut to the capacity (in units, terminator included).
    virtual void GetFamilyName(wchar_t* buffer, size_t capacity);
    virtual void GetGivenName(wchar_t* buffer, size_t capacity);

    virtual void RequestBodyPreset(int32_t value);
    virtual void SetLookPart9(int32_t value);
    virtual void SetLookPart8(int32_t value);
    virtual void SetLookPart8B(int32_t value);
    virtual void SetLookColour9(int32_t value);
    virtual void SetLookColour10(int32_t value);
    virtual void SetLookColour8(int32_t value);
    virtual void SetLookToneChoice(int32_t value);
    virtual void SetVoiceType(int32_t value);
    virtual void SetShapeSlider(int32_t value);
    virtual void SetHeightSlider(int32_t value);
    virtual void SetBirthMonth(int32_t value);
    virtual void SetBirthDay(int32_t value);
    virtual void SetName(const wchar_t* family, const wchar_t* given);
    virtual void ApplyPreset();
    virtual void PreviewVoice(int32_t value);
    virtual void RotatePreview(float radians);
    virtual void SetPreviewHidden(bool hidden);

    // ---- The scene ----
    // The id of the actor under the client point, 0 when none.
    virtual int32_t PickActor(int32_t /*x*/, int32_t /*y*/) { return 0; }
};

// The source in force; never null.
ICharacterMakeSource& GetCharacterMakeSource();
// Installs the source (null restores the default); returns the previous one.
ICharacterMakeSource* SetCharacterMakeSource(ICharacterMakeSource* pSource);

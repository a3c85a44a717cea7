#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

#include "Client/Base/ServiceSlot.h"

// Until the look model is joined, the default source answers "no make actor".
int32_t ICharacterMakeSource::GetMakeActorId() { return 0; }
bool ICharacterMakeSource::HasMakeActor() { return false; }
int32_t ICharacterMakeSource::GetBodyPresetIndex() { return 0; }
int32_t ICharacterMakeSource::GetLookPart9() { return 0; }
int32_t ICharacterMakeSource::GetLookPart8() { return 0; }
int32_t ICharacterMakeSource::GetLookPart8B() { return 0; }
int32_t ICharacterMakeSource::GetLookColour9() { return 0; }
int32_t ICharacterMakeSource::GetLookColour10() { return 0; }
int32_t ICharacterMakeSource::GetLookColour8() { return 0; }
int32_t ICharacterMakeSource::GetLookToneChoice() { return 0; }
int32_t ICharacterMakeSource::GetVoiceType() { return 0; }
int32_t ICharacterMakeSource::GetShapeSlider() { return 0; }
int32_t ICharacterMakeSource::GetHeightSlider() { return 0; }
int32_t ICharacterMakeSource::GetBirthMonth() { return 0; }
int32_t ICharacterMakeSource::GetBirthDay() { return 0; }
void ICharacterMakeSource::GetFamilyName(wchar_t* buffer, size_t capacity)
{
    if (buffer != nullptr && capacity > 0)
        buffer[0] = 0;
}
void ICharacterMakeSource::GetGivenName(wchar_t* buffer, size_t capacity)
{
    if (buffer != nullptr && capacity > 0)
        buffer[0] = 0;
}
void ICharacterMakeSource::RequestBodyPreset(int32_t) {}
void ICharacterMakeSource::SetLookPart9(int32_t) {}
void ICharacterMakeSource::SetLookPart8(int32_t) {}
void ICharacterMakeSource::SetLookPart8B(int32_t) {}
void ICharacterMakeSource::SetLookColour9(int32_t) {}
void ICharacterMakeSource::SetLookColour10(int32_t) {}
void ICharacterMakeSource::SetLookColour8(int32_t) {}
void ICharacterMakeSource::SetLookToneChoice(int32_t) {}
void ICharacterMakeSource::SetVoiceType(int32_t) {}
void ICharacterMakeSource::SetShapeSlider(int32_t) {}
void ICharacterMakeSource::SetHeightSlider(int32_t) {}
void ICharacterMakeSource::SetBirthMonth(int32_t) {}
void ICharacterMakeSource::SetBirthDay(int32_t) {}
void ICharacterMakeSource::SetName(const wchar_t*, const wchar_t*) {}
void ICharacterMakeSource::ApplyPreset() {}
void ICharacterMakeSource::PreviewVoice(int32_t) {}
void ICharacterMakeSource::RotatePreview(float) {}
void ICharacterMakeSource::SetPreviewHidden(bool) {}

namespace {
ICharacterMakeSource s_DefaultSource;
CServiceSlot<ICharacterMakeSource> s_Slot(s_DefaultSource);
} // namespace

ICharacterMakeSource& GetCharacterMakeSource()
{
    return s_Slot.Get();
}

ICharacterMakeSource* SetCharacterMakeSource(ICharacterMakeSource* pSource)
{
    return s_Slot.Install(pSource);
}

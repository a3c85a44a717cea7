/*
 * Answers the make screens' questions about the make actor by passing nearly every call straight
 * to the character preview task. The base class is a working source in itself, so an installed one
 * can derive from it and override only what it needs. The screens reach the source through
 * GetCharacterMakeSource, which reads a slot that starts out on the default object below. Apart
 * from that slot nothing is kept here: the look, the names and the birthday are read from the task
 * on each call.
 */
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"

// By default the look operations are the character preview task's, on its make actor.
namespace {
CCharacterPreviewTask& Task()
{
    return g_CharacterPreviewTask;
}

// Turns a buffer size into the int the task takes. Sizes above 32767 are cut to that, so a huge
// size_t cannot become a negative int; 40000 gives 32767, while 20 stays 20.
int Units(size_t capacity)
{
    return capacity > 0x7FFF ? 0x7FFF : static_cast<int>(capacity);
}
} // namespace

int32_t ICharacterMakeSource::GetMakeActorId() { return Task().GetMakeActorId(); }
bool ICharacterMakeSource::HasMakeActor()
{
    const int32_t id = Task().GetMakeActorId();
    // Id 0 means no actor and is ruled out first. A nonzero id is not enough: the preview source
    // must still know a character under it.
    return id != 0 && GetCharacterPreviewSource().HasCharacter(static_cast<uint32_t>(id));
}
int32_t ICharacterMakeSource::GetBodyPresetIndex() { return Task().GetBodyPresetIndex(); }
int32_t ICharacterMakeSource::GetLookPart9() { return Task().GetLookPart9(); }
int32_t ICharacterMakeSource::GetLookPart8() { return Task().GetLookPart8(); }
int32_t ICharacterMakeSource::GetLookPart8B() { return Task().GetLookPart8B(); }
int32_t ICharacterMakeSource::GetLookColour9() { return Task().GetLookColour9(); }
int32_t ICharacterMakeSource::GetLookColour10() { return Task().GetLookColour10(); }
int32_t ICharacterMakeSource::GetLookColour8() { return Task().GetLookColour8(); }
int32_t ICharacterMakeSource::GetLookToneChoice() { return Task().GetLookToneChoice(); }
int32_t ICharacterMakeSource::GetVoiceType() { return Task().GetVoiceType(); }
// The getter reads the task's signed form of the shape value, while SetShapeSlider hands its value
// on under the plain name. The height slider uses the same name both ways.
int32_t ICharacterMakeSource::GetShapeSlider() { return Task().GetShapeSliderSigned(); }
int32_t ICharacterMakeSource::GetHeightSlider() { return Task().GetHeightSlider(); }
int32_t ICharacterMakeSource::GetBirthMonth() { return Task().GetBirthMonth(); }
int32_t ICharacterMakeSource::GetBirthDay() { return Task().GetBirthDay(); }
void ICharacterMakeSource::GetFamilyName(wchar_t* buffer, size_t capacity)
{
    // With a null buffer or no room nothing is written, not even a terminator, so a caller passing
    // capacity 0 must not read the buffer afterwards.
    if (buffer != nullptr && capacity > 0)
        Task().GetFamilyName(buffer, Units(capacity));
}
void ICharacterMakeSource::GetGivenName(wchar_t* buffer, size_t capacity)
{
    if (buffer != nullptr && capacity > 0)
        Task().GetGivenName(buffer, Units(capacity));
}
void ICharacterMakeSource::RequestBodyPreset(int32_t value) { Task().RequestBodyPreset(value); }
void ICharacterMakeSource::SetLookPart9(int32_t value) { Task().SetLookPart9(value); }
void ICharacterMakeSource::SetLookPart8(int32_t value) { Task().SetLookPart8(value); }
void ICharacterMakeSource::SetLookPart8B(int32_t value) { Task().SetLookPart8B(value); }
void ICharacterMakeSource::SetLookColour9(int32_t value) { Task().SetLookColour9(value); }
void ICharacterMakeSource::SetLookColour10(int32_t value) { Task().SetLookColour10(value); }
void ICharacterMakeSource::SetLookColour8(int32_t value) { Task().SetLookColour8(value); }
void ICharacterMakeSource::SetLookToneChoice(int32_t value) { Task().SetLookToneChoice(value); }
void ICharacterMakeSource::SetVoiceType(int32_t value) { Task().SetVoiceType(value); }
void ICharacterMakeSource::SetShapeSlider(int32_t value) { Task().SetShapeSlider(value); }
void ICharacterMakeSource::SetHeightSlider(int32_t value) { Task().SetHeightSlider(value); }
void ICharacterMakeSource::SetBirthMonth(int32_t value) { Task().SetBirthMonth(value); }
void ICharacterMakeSource::SetBirthDay(int32_t value) { Task().SetBirthDay(value); }
void ICharacterMakeSource::SetName(const wchar_t* family, const wchar_t* given) { Task().SetName(family, given); }
void ICharacterMakeSource::ApplyPreset() { Task().ApplyPreset(); }
void ICharacterMakeSource::PreviewVoice(int32_t value) { Task().PreviewVoice(value); }
void ICharacterMakeSource::RotatePreview(float radians) { Task().RotatePreview(radians); }
void ICharacterMakeSource::SetPreviewHidden(bool hidden) { Task().SetPreviewHidden(hidden); }

namespace {
// The default must stay declared above the slot: objects in one source file are constructed in
// order of declaration, and the slot is given a reference to this one.
ICharacterMakeSource s_DefaultSource;
CServiceSlot<ICharacterMakeSource> s_Slot(s_DefaultSource);
} // namespace

// Callers in this code ask again for each use instead of keeping the reference, so a source
// installed later takes effect at their next call.
ICharacterMakeSource& GetCharacterMakeSource()
{
    return s_Slot.Get();
}

// The previous source comes back so that a caller, such as a test with a fake, can put it back
// when it is done.
ICharacterMakeSource* SetCharacterMakeSource(ICharacterMakeSource* pSource)
{
    return s_Slot.Install(pSource);
}

// The make actor's look: the attributes the make windows read and change, how each change reaches
// the actor's model, the body presets, the voice preview and the strips of variant actors.
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"

#include "Client/Base/BodyValue.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"

namespace {

constexpr int32_t kSetUpMotion = 42;
constexpr int32_t kPresetStripCameraMode = 3;
constexpr int32_t kPresetStripPage = 0;

// What each variant strip shows: its length, the make-camera mode it is seen in and the make
// panel's page that lists its values.
struct S_STRIP_ROW {
    int32_t nCount;
    int32_t nCameraMode;
    int32_t nPage;
};
// The strip number is the index, so the rows must stay in the order of the strip constants. Row 0
// gives 18 variants, camera mode 2 and page 1. The lengths match the upper limits that the setters
// for part 9, part 8 and part 8B accept.
constexpr S_STRIP_ROW kStrips[CCharacterPreviewTask::STRIP_COUNT] = {
    {18, 2, 1},   // part 9
    {8, 1, 2},    // part 8
    {8, 1, 3},    // part 8B
};

// Both ends count as inside: with limits 1 and 18, the values 1 and 18 pass while 0 and 19 fail.
bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

} // namespace

// Gives 0 both when no preset has been chosen and when the source no longer knows the actor, so
// callers need only one test. The id is looked up afresh on each call because the character can be
// absent even though m_nMakeActorId is set. The chosen preset number serves directly as the actor
// id.
uint32_t CCharacterPreviewTask::FindMakeActor() const
{
    if (m_nMakeActorId == 0)
        return 0;
    const uint32_t id = static_cast<uint32_t>(m_nMakeActorId);
    return GetCharacterPreviewSource().HasCharacter(id) ? id : 0;
}

// A missing actor reads as 0, the same as a stored 0. Callers that must tell the two apart have to
// ask FindMakeActor first, as GetLookToneChoice does.
int32_t CCharacterPreviewTask::GetMakeValue(int32_t field) const
{
    const uint32_t id = FindMakeActor();
    return id != 0 ? GetCharacterPreviewSource().GetLookValue(id, field) : 0;
}

// The callers here put the actor id in the first word. The other two depend on the command: part 8
// takes part 8 and then part 8B, shape takes body type and then shape, and the colours fill only
// the second word.
void CCharacterPreviewTask::PostActorCommand(int32_t command, TaskPayloadWord a, TaskPayloadWord b, TaskPayloadWord c)
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, command, a, b, c));
}

// The preset is not stored anywhere; it is found again from the actor's current sex and body type.
// With no actor the search runs on the pair 0, 0.
int32_t CCharacterPreviewTask::GetBodyPresetIndex()
{
    return FindBodyPreset(GetMakeValue(LOOK_SEX), GetMakeValue(LOOK_BODY_TYPE));
}

int32_t CCharacterPreviewTask::GetLookPart9() { return GetMakeValue(LOOK_PART9); }
int32_t CCharacterPreviewTask::GetLookColour9() { return GetMakeValue(LOOK_COLOUR9); }
int32_t CCharacterPreviewTask::GetLookPart8() { return GetMakeValue(LOOK_PART8); }
int32_t CCharacterPreviewTask::GetLookPart8B() { return GetMakeValue(LOOK_PART8B); }
int32_t CCharacterPreviewTask::GetLookColour8() { return GetMakeValue(LOOK_COLOUR8); }
int32_t CCharacterPreviewTask::GetLookColour10() { return GetMakeValue(LOOK_COLOUR10); }
int32_t CCharacterPreviewTask::GetVoiceType() { return GetMakeValue(LOOK_VOICE); }
int32_t CCharacterPreviewTask::GetShapeSlider() { return GetMakeValue(LOOK_SHAPE); }
// Keeps the low 16 bits and reads them as signed, so a stored 65535 comes back as -1. Values set
// through SetShapeSlider lie in 0 to 100 and read the same from both getters.
int16_t CCharacterPreviewTask::GetShapeSliderSigned() { return static_cast<int16_t>(GetMakeValue(LOOK_SHAPE)); }
int32_t CCharacterPreviewTask::GetHeightSlider() { return GetMakeValue(LOOK_HEIGHT_SLIDER); }
int32_t CCharacterPreviewTask::GetLookTone() { return GetMakeValue(LOOK_TONE); }
int32_t CCharacterPreviewTask::GetBirthMonth() { return GetMakeValue(LOOK_BIRTH_MONTH); }
int32_t CCharacterPreviewTask::GetBirthDay() { return GetMakeValue(LOOK_BIRTH_DAY); }

// Stores the value for later reads and then tells the actor about it; both are needed for the look
// data and the model to agree. A value outside 1 to 18 changes neither.
void CCharacterPreviewTask::SetLookPart9(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 1, 18))
        return;
    GetCharacterPreviewSource().SetLookValue(id, LOOK_PART9, value);
    PostActorCommand(ACTOR_LOOK_PART9, id, value, value);
}

void CCharacterPreviewTask::SetLookColour9(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 1, 12))
        return;
    GetCharacterPreviewSource().SetLookValue(id, LOOK_COLOUR9, value);
    PostActorCommand(ACTOR_LOOK_COLOUR9, id, value);
}

// Part 8 and part 8B travel in one command, so the stored part 8B is sent along with the new
// value. With part 8B at 3, choosing 5 here posts 5 and 3.
void CCharacterPreviewTask::SetLookPart8(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 1, 8))
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.SetLookValue(id, LOOK_PART8, value);
    PostActorCommand(ACTOR_LOOK_PART8, id, value, source.GetLookValue(id, LOOK_PART8B));
}

// The counterpart of SetLookPart8, using the same command. The new value goes in the last word and
// the stored part 8 before it; swapping them would exchange the two parts.
void CCharacterPreviewTask::SetLookPart8B(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 1, 8))
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.SetLookValue(id, LOOK_PART8B, value);
    PostActorCommand(ACTOR_LOOK_PART8, id, source.GetLookValue(id, LOOK_PART8), value);
}

void CCharacterPreviewTask::SetLookColour8(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 1, 10))
        return;
    GetCharacterPreviewSource().SetLookValue(id, LOOK_COLOUR8, value);
    PostActorCommand(ACTOR_LOOK_COLOUR8, id, value);
}

void CCharacterPreviewTask::SetLookColour10(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 1, 8))
        return;
    GetCharacterPreviewSource().SetLookValue(id, LOOK_COLOUR10, value);
    PostActorCommand(ACTOR_LOOK_COLOUR10, id, value);
}

// The voice is only stored, with no actor command, because it does not alter the model. Nothing is
// played here either; PreviewVoice does that.
void CCharacterPreviewTask::SetVoiceType(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id != 0 && InRange(value, 1, 8))
        GetCharacterPreviewSource().SetLookValue(id, LOOK_VOICE, value);
}

// The command needs the body type beside the shape, and it is read from the stored look. A change
// of body type must therefore be stored before this call, which is why ApplyPreset requests the
// body preset first.
void CCharacterPreviewTask::SetShapeSlider(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0 || !InRange(value, 0, 100))
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.SetLookValue(id, LOOK_SHAPE, value);
    PostActorCommand(ACTOR_LOOK_SHAPE, id, source.GetLookValue(id, LOOK_BODY_TYPE), value);
}

// Stores the low 16 bits of the slider and then derives the model's scale from body type, sex and
// slider together. A computed value of 95 becomes a scale of 0.95. Without a model only the slider
// is kept, and ApplyBodyPreset applies it when it next builds one.
void CCharacterPreviewTask::SetHeightSlider(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0)
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.SetLookValue(id, LOOK_HEIGHT_SLIDER, static_cast<uint16_t>(value));
    if (!source.HasModel(id))
        return;
    const uint16_t stored = static_cast<uint16_t>(source.GetLookValue(id, LOOK_HEIGHT_SLIDER));
    const uint16_t scale =
        ComputeBodyValue(source.GetLookValue(id, LOOK_BODY_TYPE), source.GetLookValue(id, LOOK_SEX), stored);
    source.SetModelScale(id, static_cast<float>(scale) * 0.01f);
}

// Only the low byte is stored, so 256 would become 0. The tone has no actor command of its own: an
// existing model is brought up to date by a refresh message to this task, which carries the actor
// id.
void CCharacterPreviewTask::SetLookTone(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0)
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.SetLookValue(id, LOOK_TONE, static_cast<uint8_t>(value));
    if (source.HasModel(id))
        PostTaskMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, PREVIEW_OP_REFRESH_LOOK, id));
}

int32_t CCharacterPreviewTask::GetLookToneChoice()
{
    // Without this test a missing actor would read as tone 0, and that could match an entry of the
    // table.
    if (FindMakeActor() == 0)
        return 0;
    const int32_t tone = GetLookTone();
    for (int32_t i = 0; i < kToneChoiceCount; ++i)
        if (g_aToneChoices[i] == tone)
            return i + 1;
    return 0;
}

// The inverse of GetLookToneChoice: choice 1 takes the first entry of the table. A choice outside
// the table is not ignored but stores tone 0.
void CCharacterPreviewTask::SetLookToneChoice(int32_t choice)
{
    SetLookTone(InRange(choice, 1, kToneChoiceCount) ? g_aToneChoices[choice - 1] : 0);
}

void CCharacterPreviewTask::SetBirthMonth(int32_t value)
{
    if (const uint32_t id = FindMakeActor())
        GetCharacterPreviewSource().SetLookValue(id, LOOK_BIRTH_MONTH, static_cast<uint8_t>(value));
}

void CCharacterPreviewTask::SetBirthDay(int32_t value)
{
    if (const uint32_t id = FindMakeActor())
        GetCharacterPreviewSource().SetLookValue(id, LOOK_BIRTH_DAY, static_cast<uint8_t>(value));
}

// The buffer is emptied before the actor is looked up, so a caller that ignores the result still
// holds a terminated string when there is no actor. A null buffer or a capacity of zero or less is
// refused before anything is written. The other two name getters follow the same rules.
bool CCharacterPreviewTask::GetFamilyName(wchar_t* dest, int capacity)
{
    if (dest == nullptr || capacity <= 0)
        return false;
    dest[0] = 0;
    const uint32_t id = FindMakeActor();
    return id != 0 && GetCharacterPreviewSource().CopyFamilyName(id, dest, capacity);
}

bool CCharacterPreviewTask::GetGivenName(wchar_t* dest, int capacity)
{
    if (dest == nullptr || capacity <= 0)
        return false;
    dest[0] = 0;
    const uint32_t id = FindMakeActor();
    return id != 0 && GetCharacterPreviewSource().CopyGivenName(id, dest, capacity);
}

bool CCharacterPreviewTask::GetName(wchar_t* dest, int capacity)
{
    if (dest == nullptr || capacity <= 0)
        return false;
    dest[0] = 0;
    const uint32_t id = FindMakeActor();
    return id != 0 && GetCharacterPreviewSource().CopyName(id, dest, capacity);
}

// A null name is replaced by an empty one, so the source gets a valid pointer for both names.
void CCharacterPreviewTask::SetName(const wchar_t* family, const wchar_t* given)
{
    if (const uint32_t id = FindMakeActor())
        GetCharacterPreviewSource().SetCharacterName(id, family != nullptr ? family : L"", given != nullptr ? given : L"");
}

// Stores the voice and plays a sample of it. Asking for the same voice again steps through its
// samples, wrapping from kLastVoiceSample to 1, while another voice starts at kFirstVoiceSample.
// The comparison uses the low byte, the same form in which the voice is remembered and stored.
void CCharacterPreviewTask::PreviewVoice(int32_t value)
{
    const uint32_t id = FindMakeActor();
    if (id == 0)
        return;
    if (static_cast<uint8_t>(value) == m_uLastVoice) {
        // Sample 0 means that nothing has been played since the make scene was loaded. The load
        // also sets the last voice to 0, so a first request for voice 0 lands here and must start
        // at the first sample instead of counting up from 0.
        if (m_nSampleNumber == 0)
            m_nSampleNumber = kFirstVoiceSample;
        else if (++m_nSampleNumber > kLastVoiceSample)
            m_nSampleNumber = 1;
    } else {
        m_nSampleNumber = kFirstVoiceSample;
        m_uLastVoice = static_cast<uint8_t>(value);
    }
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.SetLookValue(id, LOOK_VOICE, static_cast<uint8_t>(value));
    // The voice choice is already stored at this point; only the sound depends on a model.
    if (!source.HasModel(id))
        return;
    const int32_t sound = source.GetVoiceSoundId(id, m_nSampleNumber, static_cast<uint8_t>(value));
    if (sound != 0)
        source.PlaySoundAtCamera(sound, 1, kVoiceVolume);
}

// Changes sex and body type, which calls for a new model, and carries over from the old one what
// the user should not see change: its pose and its target opacity. Colours, parts and slider come
// from the stored look.
void CCharacterPreviewTask::ApplyBodyPreset(int32_t preset)
{
    const uint32_t id = FindMakeActor();
    if (id == 0)
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    // The height slider stays as it is; the new model takes its scale from it below.
    const bool known = InRange(preset, 1, kCharacterPresetCount);
    source.SetLookValue(id, LOOK_BODY_TYPE, known ? g_aCharacterPresets[preset - 1].nBodyType : 0);
    source.SetLookValue(id, LOOK_SEX, known ? g_aCharacterPresets[preset - 1].nSex : 0);
    source.SetLookValue(id, LOOK_HEIGHT_SCALE, 100);

    // Pose and opacity have to be read before ReleaseModel, since they belong to the model about
    // to go. With no earlier model the pose is left out and the opacity is 1.
    S_MODEL_POSE pose = {};
    const bool had = source.HasModel(id);
    const bool hadModel = had && source.GetModelPose(id, pose);
    const float opacity = had ? source.GetTargetOpacity(id) : 1.0f;
    source.ReleaseModel(id);
    source.CreateModel(id);
    // Creation can leave the actor without a model. The new look values stay stored, but there is
    // nothing to dress, pose or scale.
    if (!source.HasModel(id))
        return;
    RefreshLookParts(id);
    if (hadModel)
        source.SetModelPose(id, pose);
    // The scale depends on the body type and sex just stored, so the same slider can give another
    // height than before. A computed 104 becomes 1.04.
    const uint16_t scale = ComputeBodyValue(source.GetLookValue(id, LOOK_BODY_TYPE), source.GetLookValue(id, LOOK_SEX),
                                            source.GetLookValue(id, LOOK_HEIGHT_SLIDER));
    source.SetModelScale(id, static_cast<float>(scale) / 100.0f);
    // The old target is used for both values, so a preview that was hidden through
    // SetPreviewHidden does not reappear with the new model.
    source.SetOpacity(id, opacity, opacity);
}

// Sent to this task's own address instead of posted. ApplyPreset reads body type and sex back
// after this call, so the change has to be in place when the send returns.
void CCharacterPreviewTask::RequestBodyPreset(int32_t preset)
{
    S_TASK_MESSAGE msg(GetAddress(), TASK_KIND_DATA, PREVIEW_OP_BODY_PRESET, preset);
    SendTaskMessage(msg);
}

// Puts the chosen actor back to its row of the preset table. Actor ids count from 1 and rows from
// 0, so actor 3 takes row 2. An actor id outside the table changes nothing.
void CCharacterPreviewTask::ApplyPreset()
{
    if (!InRange(m_nMakeActorId, 1, kCharacterPresetCount) || FindMakeActor() == 0)
        return;
    const S_CHARACTER_PRESET& row = g_aCharacterPresets[m_nMakeActorId - 1];
    // Body type and sex come first, because the shape command and the height conversion below both
    // read them from the stored look.
    RequestBodyPreset(FindBodyPreset(row.nSex, row.nBodyType));
    SetLookPart9(row.nLookPart9);
    SetLookColour9(row.nLookColour9);
    SetLookPart8(row.nLookPart8);
    SetLookPart8B(row.nLookPart8B);
    SetLookColour8(row.nLookColour8);
    SetLookColour10(row.nLookColour10);
    SetVoiceType(row.nVoiceType);
    SetShapeSlider(row.nShapeSlider);
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const uint32_t id = FindMakeActor();
    // The table holds a height scale, whereas SetHeightSlider wants a slider position, so the
    // scale is converted back for the body type and sex now stored.
    SetHeightSlider(ComputeBodySliderValue(source.GetLookValue(id, LOOK_BODY_TYPE), source.GetLookValue(id, LOOK_SEX),
                                           row.nHeightScale));
    SetLookTone(row.nLookTone);
    SetBirthMonth(1);
    SetBirthDay(1);
    SetName(m_szFamilyName, L"");
}

// Takes an actor id instead of using the make actor, because the preset tasks and the strip actors
// are dressed through it too. It does nothing without a model, so it belongs after CreateModel.
void CCharacterPreviewTask::RefreshLookParts(uint32_t actorId)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    if (actorId != 0 && source.HasModel(actorId))
        source.RefreshLookParts(actorId);
}

void CCharacterPreviewTask::RotatePreview(float radians)
{
    const uint32_t id = FindMakeActor();
    if (id != 0 && GetCharacterPreviewSource().HasModel(id))
        GetCharacterPreviewSource().RotateModel(id, radians);
}

// Changes only the target opacity, the value that ApplyBodyPreset reads and carries over to a
// rebuilt model.
void CCharacterPreviewTask::SetPreviewHidden(bool hidden)
{
    const uint32_t id = FindMakeActor();
    if (id != 0 && GetCharacterPreviewSource().HasModel(id))
        GetCharacterPreviewSource().SetTargetOpacity(id, hidden ? 0.0f : 1.0f);
}

// Queues the build as a state of this task. The payload words are source actor, strip and count,
// the same order as the parameters of BuildVariantStrip. A missing source actor drops the request.
void CCharacterPreviewTask::RequestVariantStrip(uint32_t sourceActor, int32_t strip, int32_t count)
{
    if (sourceActor == 0 || !GetCharacterPreviewSource().HasCharacter(sourceActor))
        return;
    PostTaskMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_STATE, PREVIEW_STATE_VARIANT_STRIP,
                                   static_cast<TaskPayloadWord>(sourceActor), strip, count));
}

void CCharacterPreviewTask::PostChoicePage(int32_t page, uint8_t delay)
{
    S_TASK_MESSAGE msg(kTaskClassWindow, kMakePanelId, TASK_KIND_DATA, kShowChoicePage, page);
    msg.nDelay = delay;
    PostTaskMessage(msg);
}

void CCharacterPreviewTask::ShowVariantStrip(int32_t strip)
{
    if (!InRange(strip, 0, STRIP_COUNT - 1))
        return;
    const S_STRIP_ROW& row = kStrips[strip];
    m_nMakeCameraMode = row.nCameraMode;
    RequestVariantStrip(static_cast<uint32_t>(m_nMakeActorId), strip, row.nCount);
    // The page command comes one task update after the strip request.
    PostChoicePage(row.nPage, 2);
}

// Callers release the old model and write the look first. The model must exist before its parts
// are refreshed. Strip actors all get the same make place.
void CCharacterPreviewTask::RemakeStripActor(uint32_t actorId)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.CreateModel(actorId);
    RefreshLookParts(actorId);
    source.PlaceActor(actorId, GetMakePlace());
    source.PlayMotion(actorId, kSetUpMotion, 6, 0, 1);
}

// Gives each variant actor the source's look with one value replaced by its own number, so that
// the strip shows the choices side by side as data. The source actor is only read.
void CCharacterPreviewTask::BuildVariantStrip(uint32_t sourceActor, int32_t strip, int32_t count)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    if (!InRange(strip, 0, STRIP_COUNT - 1) || !source.HasCharacter(sourceActor))
        return;
    // Only the variant actors stand in a strip.
    if (count > kVariantActorCount)
        count = kVariantActorCount;
    static constexpr int32_t kCopied[] = {LOOK_SEX, LOOK_SHAPE, LOOK_COLOUR9, LOOK_COLOUR8, LOOK_PART8B, LOOK_COLOUR10,
                                          LOOK_TONE};
    const int32_t bodyType = source.GetLookValue(sourceActor, LOOK_BODY_TYPE);
    const int32_t shape = source.GetLookValue(sourceActor, LOOK_SHAPE);
    for (int32_t i = 1; i <= count; ++i) {
        // Counting starts at 1 because i is also the part value shown: value 1 goes to
        // kFirstVariantActor and value 3 to the actor two ids later. A missing character leaves
        // its value out without shifting the others.
        const uint32_t variant = kFirstVariantActor - 1 + static_cast<uint32_t>(i);
        if (!source.HasCharacter(variant))
            continue;
        if (source.HasModel(variant))
            source.ReleaseModel(variant);
        for (int32_t field : kCopied)
            source.SetLookValue(variant, field, source.GetLookValue(sourceActor, field));
        // A fixed 100 replaces the source's own height scale, so the variants share one value.
        source.SetLookValue(variant, LOOK_HEIGHT_SCALE, 100);
        source.ResetMakeActor(variant);
        RemakeStripActor(variant);

        // The strip's own value on the variant, with body type and shape of the source.
        int32_t part9 = source.GetLookValue(sourceActor, LOOK_PART9);
        int32_t part8 = source.GetLookValue(sourceActor, LOOK_PART8);
        int32_t part8B = source.GetLookValue(sourceActor, LOOK_PART8B);
        if (strip == STRIP_PART9)
            part9 = i;
        else if (strip == STRIP_PART8)
            part8 = i, part8B = source.GetLookValue(variant, LOOK_PART8B);
        else
            part8B = i;
        // Body type is not in the copied list, so this is where the variant receives it. The model
        // was built before these writes, and the three commands below are what carry them to it.
        source.SetLookValue(variant, LOOK_BODY_TYPE, bodyType);
        source.SetLookValue(variant, LOOK_SHAPE, shape);
        source.SetLookValue(variant, LOOK_PART9, part9);
        source.SetLookValue(variant, LOOK_PART8, part8);
        source.SetLookValue(variant, LOOK_PART8B, part8B);
        PostActorCommand(ACTOR_LOOK_SHAPE, variant, bodyType, shape);
        PostActorCommand(ACTOR_LOOK_PART9, variant, part9, part9);
        PostActorCommand(ACTOR_LOOK_PART8, variant, part8, part8B);
    }
}

// Shows the preset table itself, row 0 on kFirstVariantActor and so on. The full look is written
// before the model is built, so no actor commands follow as they do in BuildVariantStrip.
void CCharacterPreviewTask::BuildPresetStrip()
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    m_nMakeCameraMode = kPresetStripCameraMode;
    for (int32_t i = 0; i < kCharacterPresetCount; ++i) {
        const uint32_t variant = kFirstVariantActor + static_cast<uint32_t>(i);
        if (!source.HasCharacter(variant))
            continue;
        if (source.HasModel(variant))
            source.ReleaseModel(variant);
        const S_CHARACTER_PRESET& row = g_aCharacterPresets[i];
        const int32_t values[][2] = {
            {LOOK_BODY_TYPE, row.nBodyType},     {LOOK_SHAPE, row.nShapeSlider},   {LOOK_HEIGHT_SCALE, row.nHeightScale},
            {LOOK_SEX, row.nSex},                {LOOK_PART9, row.nLookPart9},     {LOOK_PART8, row.nLookPart8},
            {LOOK_PART8B, row.nLookPart8B},      {LOOK_TONE, row.nLookTone},       {LOOK_COLOUR8, row.nLookColour8},
            {LOOK_COLOUR9, row.nLookColour9},    {LOOK_COLOUR10, row.nLookColour10},
        };
        for (const auto& value : values)
            source.SetLookValue(variant, value[0], value[1]);
        source.ResetMakeActor(variant);
        RemakeStripActor(variant);
    }
    // The strip is already built at this point, so the page needs no extra wait for a queued
    // request and goes out with delay 1 instead of 2.
    PostChoicePage(kPresetStripPage, 1);
}

/*
 * Runs the preset characters and variant actors of the make scene as tasks of their own. A preset
 * task dresses its actor from the preset table at set-up and stands until it is chosen; it then
 * fades out and reports to the preview task, which sends it on to the make point to fade in again.
 * RunStep starts each of these changes, and UpdateState watches the opacity to see when it is
 * done. Variant tasks only see to it that their actor exists, and the strip builders give it a
 * look and a model.
 */
#include "Client/UI/Windows/CharacterPreview/PresetCharacterTask.h"

#include "Client/Base/BodyValue.h"
#include "Client/Base/GameClock.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"

namespace {

constexpr int32_t kSetUpMotion = 42;
constexpr int16_t kPreviewChosenArrived = 37;

} // namespace

// Presets count from 1 as task ids but from 0 as table rows, so preset 1 keeps index 0.
CPresetCharacterTask::CPresetCharacterTask(int32_t preset)
    : CPreviewActorTask(kTaskClassCharacterPreview, preset), m_nPresetIndex(preset - 1)
{
}

S_TASK_ADDRESS CPresetCharacterTask::AddressOf(int32_t preset)
{
    return S_TASK_ADDRESS{kTaskClassCharacterPreview, preset};
}

int CPresetCharacterTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    switch (msg.nKind) {
    case TASK_KIND_NONE:
        CPreviewActorTask::HandleMessage(msg);
        m_nPrevState = m_nState;
        m_nState = PRESET_STATE_STANDING;
        SetUp();
        return 1;
    case TASK_KIND_STATE:
        RunStep();
        return 1;
    case TASK_KIND_DATA:
        if (msg.nSubId == PRESET_OP_CHOSEN) {
            // Only a standing preset can be chosen, so a second choice during the fade does not
            // start it again.
            if (m_nState == PRESET_STATE_STANDING)
                PostTaskMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_STATE, PRESET_STATE_FADING_OUT));
        } else {
            CPreviewActorTask::HandleMessage(msg);
        }
        return 1;
    default:
        return 1;
    }
}

// The look is written before the model is created, and the parts are refreshed after it, since
// RefreshLookParts skips an actor without a model. An index outside the table or an actor that
// cannot be made ends the set-up early.
void CPresetCharacterTask::SetUp()
{
    if (m_nPresetIndex < 0 || m_nPresetIndex >= kCharacterPresetCount)
        return;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const uint32_t id = GetActorId();
    if (!source.FindOrCreateMakeActor(id))
        return;
    const S_CHARACTER_PRESET& row = g_aCharacterPresets[m_nPresetIndex];
    const uint16_t slider = g_aPresetHeightSliders[m_nPresetIndex].nHeightSlider;
    // Part 8B keeps what the actor had.
    const int32_t values[][2] = {
        {LOOK_SEX, row.nSex},
        {LOOK_VOICE, row.nVoiceType},
        {LOOK_BODY_TYPE, row.nBodyType},
        {LOOK_SHAPE, row.nShapeSlider},
        {LOOK_HEIGHT_SLIDER, slider},
        {LOOK_HEIGHT_SCALE, ComputeBodyValue(row.nBodyType, row.nSex, slider)},
        {LOOK_BIRTH_MONTH, 1},
        {LOOK_BIRTH_DAY, 1},
        {LOOK_PART9, row.nLookPart9},
        {LOOK_COLOUR9, row.nLookColour9},
        {LOOK_PART8, row.nLookPart8},
        {LOOK_COLOUR8, row.nLookColour8},
        {LOOK_COLOUR10, row.nLookColour10},
        {LOOK_TONE, row.nLookTone},
    };
    for (const auto& value : values)
        source.SetLookValue(id, value[0], value[1]);
    source.SetCharacterName(id, g_CharacterPreviewTask.GetFamilyNameBuffer(), L"");
    source.ResetMakeActor(id);
    source.ReleaseModel(id);
    source.CreateModel(id);
    source.PlayMotion(id, kSetUpMotion, 6, 0, 1);
    g_CharacterPreviewTask.RefreshLookParts(id);
    source.PlaceActor(id, GetPresetPlace(m_nPresetIndex));
}

void CPresetCharacterTask::SendState(int16_t state)
{
    S_TASK_MESSAGE msg(GetAddress(), TASK_KIND_STATE, state);
    SendTaskMessage(msg);
}

void CPresetCharacterTask::RunStep()
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const uint32_t id = GetActorId();
    switch (m_nState) {
    case PRESET_STATE_FADING_OUT:
        source.SetTargetOpacity(id, 0.0f);
        break;
    case PRESET_STATE_AT_MAKE_POINT:
        source.PlaceAndFadeIn(id, GetMakePlace());
        source.SetPulse(id, false, 2.0f, 0.0f, 2.0f);
        source.SetTint(id, false, nullptr);
        break;
    default:
        break;
    }
}

// Waits for a fade to finish before taking the next step. Opacity is compared with <= 0 and >= 1,
// so a value that overshoots still counts as finished.
void CPresetCharacterTask::UpdateState()
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    source.UpdateMotionControllers(g_afFrameDelta[0]);
    const uint32_t id = GetActorId();
    switch (m_nState) {
    case PRESET_STATE_FADING_OUT:
        if (source.GetOpacity(id) <= 0.0f) {
            // Reported once: the task waits for the preview task to bring it to the make point.
            m_nPrevState = m_nState;
            // State 0 matches no case here, which keeps the message from being posted again on the
            // next update.
            m_nState = 0;
            PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, kPreviewChosenArrived));
        }
        break;
    case PRESET_STATE_AT_MAKE_POINT:
        if (source.GetOpacity(id) >= 1.0f)
            SendState(PRESET_STATE_SHOWN);
        break;
    default:
        break;
    }
}

int CVariantCharacterTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    CPreviewActorTask::HandleMessage(msg);
    // The actor has to exist before a strip is built, because the builders skip ids that have no
    // character. No model is made at this point.
    if (msg.nKind == TASK_KIND_NONE)
        GetCharacterPreviewSource().FindOrCreateMakeActor(GetActorId());
    return 1;
}

// The make scene of the preview task: loading scene 998 variant 1 with the eight preset
// characters and the variant actors, the preset highlight, choosing a preset with the camera move
// to the make point, the create request and the way back to character select.
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/PresetCharacterTask.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"

#include <new>

namespace {

constexpr int16_t kRootToSelect = 3;
// The preset picker takes input; the make window shows its panel.
constexpr int32_t kPickerEnable = 0x50043;
constexpr int32_t kShowMakePanel = 0x50038;
constexpr float kHighlightTint[4] = {0.3f, 0.3f, 0.3f, 1.0f};

// Finds or creates a child task and then sets it up and enables it. An existing child is reused
// but still gets both messages, so entering the scene again also sets up its actor again. If
// allocation fails, the child is skipped without an error. The enable message must follow the
// set-up.
template <class T>
void CreateChild(CCharacterPreviewTask& parent, S_TASK_ADDRESS address, int32_t id)
{
    CTaskNode* task = parent.FindInTree(address);
    if (task == nullptr) {
        task = new (std::nothrow) T(id);
        if (task == nullptr)
            return;
        parent.AddChild(task);
    }
    S_TASK_MESSAGE setUp(address, TASK_KIND_NONE, 0);
    SendTaskMessage(setUp);
    S_TASK_MESSAGE enable(address, TASK_KIND_ENABLE, 0);
    SendTaskMessage(enable);
}

} // namespace

// Runs the step for the current m_nState; most steps do their work and post the next state.
// Loading leads through 28, 29 and 30 to 31, where this chain pauses; 32 opens picking, and 33
// leads to 34 on the way back. False means the state is not one of the make scene's.
bool CCharacterPreviewTask::RunMakeStep(const S_TASK_MESSAGE& /*msg*/)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    switch (m_nState) {
    case PREVIEW_STATE_LOAD_MAKE: {
        S_TASK_MESSAGE reset(kTaskGraphics, TASK_KIND_NONE, 0);
        SendTaskMessage(reset);
        // Registered before the load is requested, so that the message is in place when the scene
        // finishes and state 28 can follow.
        source.SetSceneLoadedMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_STATE, 28));
        PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 0, kSelectZone, kMakeVariant));
        // Forgets the previous visit: with actor id 0 the look getters read 0 and the setters do
        // nothing until ChoosePreset runs, and PreviewVoice starts its sample count afresh.
        m_nMakeActorId = 0;
        m_nSampleNumber = 0;
        m_uLastVoice = 0;
        m_nSelectCameraMode = 1;
        return true;
    }
    case 28:
        for (int32_t preset = 1; preset <= kCharacterPresetCount; ++preset)
            CreateChild<CPresetCharacterTask>(*this, CPresetCharacterTask::AddressOf(preset), preset);
        for (int32_t i = 0; i < kVariantActorCount; ++i) {
            const int32_t id = static_cast<int32_t>(kFirstVariantActor) + i;
            CreateChild<CVariantCharacterTask>(*this, CVariantCharacterTask::AddressOf(id), id);
        }
        PostState(29);
        return true;
    case 29:
        Activate(kMakeLightAzimuth);
        // The argument is 1 when the source counts no slot characters and 0 otherwise.
        SendPanel(MENU_OPEN_MAKE, source.CountSlotCharacters() == 0 ? 1 : 0);
        PostState(30);
        return true;
    case 30:
        g_EventBus.Fire(kEventSceneMakeShown, 0);
        PostState(31);
        return true;
    case 32:
        PostState(PREVIEW_STATE_PICKING);
        return true;
    case 33:
        g_EventBus.Fire(kEventSceneMakeToSelect, 0);
        PostState(34);
        return true;
    case 35:
        SendPanel(MENU_CLOSE_MAKE);
        PostRoot(kRootToSelect, 1);
        return true;
    case PREVIEW_STATE_PICKING:
        PostTaskMessage(S_TASK_MESSAGE(kTaskClassWindow, kPresetPickerId, TASK_KIND_DATA, kPickerEnable));
        return true;
    case PREVIEW_STATE_CHOSEN_GONE:
        // The chosen actor and the camera are sent to the make point together. The camera's
        // arrival comes back as PREVIEW_OP_CAMERA_ARRIVED, which opens the make panel.
        if (InRangeOfPresets(m_nMakeActorId)) {
            PostTaskMessage(S_TASK_MESSAGE(CPresetCharacterTask::AddressOf(m_nMakeActorId), TASK_KIND_STATE,
                                           CPresetCharacterTask::PRESET_STATE_AT_MAKE_POINT));
            source.MoveCameraToMakePoint(S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, PREVIEW_OP_CAMERA_ARRIVED));
        }
        return true;
    default:
        return false;
    }
}

// Hover, highlight and choose act only while picking. In another state they still return true, so
// a late click counts as handled but changes nothing.
bool CCharacterPreviewTask::RunMakeOperation(const S_TASK_MESSAGE& msg)
{
    const int32_t word0 = static_cast<int32_t>(msg.anParam[0]);
    switch (msg.nSubId) {
    case PREVIEW_OP_HOVER_PRESET:
        if (m_nState == PREVIEW_STATE_PICKING)
            HoverPreset(word0);
        return true;
    case PREVIEW_OP_HIGHLIGHT_PRESET:
        if (m_nState == PREVIEW_STATE_PICKING)
            HighlightPreset(word0);
        return true;
    case PREVIEW_OP_CHOOSE_PRESET:
        if (m_nState == PREVIEW_STATE_PICKING)
            ChoosePreset(word0);
        return true;
    case PREVIEW_OP_CAMERA_ARRIVED:
        PostState(PREVIEW_STATE_MAKING);
        PostTaskMessage(S_TASK_MESSAGE(kTaskMenuCharacterMake, TASK_KIND_DATA, kShowMakePanel));
        return true;
    case PREVIEW_OP_CREATE:
        // Without a valid slot no request is sent. The request carries this task's address and the
        // reply operation, which tell the router where to deliver the answer.
        if (m_nSelectedSlot >= 0 && m_nSelectedSlot < kSlotCount) {
            S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_CREATE_CHARACTER, GetAddress().nClassCode,
                                   GetAddress().nId, TASK_KIND_DATA, PREVIEW_OP_CREATE_REPLY);
            SendTaskMessage(request);
        }
        return true;
    default:
        return false;
    }
}

bool CCharacterPreviewTask::InRangeOfPresets(int32_t preset)
{
    return preset >= 1 && preset <= kCharacterPresetCount;
}

// Moving from preset 2 to 5 stops the pulses and tints only 5. A number outside the presets, such
// as 0, matches none and clears every tint.
void CCharacterPreviewTask::HoverPreset(int32_t preset)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    // A repeated hover must not reach the loop below, which would replace a running pulse with the
    // tint. It renews the pulse if one is on and otherwise leaves things as they are.
    if (preset == m_nHighlightedPreset) {
        const uint32_t id = static_cast<uint32_t>(preset);
        if (InRangeOfPresets(preset) && source.HasModel(id) && source.IsPulseOn(id))
            HighlightPreset(preset);
        return;
    }
    m_nHighlightedPreset = preset;
    for (int32_t i = 1; i <= kCharacterPresetCount; ++i) {
        const uint32_t id = static_cast<uint32_t>(i);
        source.SetPulse(id, false, 2.0f, 0.0f, 2.0f);
        source.SetTint(id, i == preset, kHighlightTint);
    }
}

// The stronger mark: the preset pulses and loses its tint, while the others lose both. The number
// is remembered so that HoverPreset recognises it.
void CCharacterPreviewTask::HighlightPreset(int32_t preset)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    m_nHighlightedPreset = preset;
    for (int32_t i = 1; i <= kCharacterPresetCount; ++i) {
        const uint32_t id = static_cast<uint32_t>(i);
        source.SetTint(id, false, kHighlightTint);
        if (i == preset)
            source.SetPulse(id, true, 2.0f, 0.4f, 1.5f);
        else
            source.SetPulse(id, false, 2.0f, 0.0f, 2.0f);
    }
}

// From here on the preset number is also the make actor's id, which the look methods work on. The
// other preset tasks are destroyed; the chosen one fades out first and reports back before it is
// moved to the make point.
void CCharacterPreviewTask::ChoosePreset(int32_t preset)
{
    if (!InRangeOfPresets(preset))
        return;
    m_nMakeActorId = preset;
    for (int32_t i = 1; i <= kCharacterPresetCount; ++i) {
        if (i != preset)
            PostTaskMessage(S_TASK_MESSAGE(CPresetCharacterTask::AddressOf(i), TASK_KIND_DESTROY, 0));
    }
    PostTaskMessage(S_TASK_MESSAGE(CPresetCharacterTask::AddressOf(preset), TASK_KIND_DATA,
                                   CPresetCharacterTask::PRESET_OP_CHOSEN));
}

// The make scene's characters as the look operations of the preview task reach them: the look
// fields of the appearance block, the name, and the model through the visual holder.
#include "Client/App/Sources/GameCharacterPreviewSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Base/VectorMath.h"
#include "Client/Data/GameTableSet.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Visual/Cameras/CharacterMakeStages.h"
#include "Client/Visual/Cameras/SpecialCameras.h"

#include <cmath>

namespace {

constexpr int32_t kMakeCameraSlot = 1;

// The character cameras' stages are the preview task's camera modes.
class CPreviewTaskStages : public ICharacterMakeStages {
public:
    // The mode is asked from the task on each call, so the cameras follow a change without being
    // told.
    int32_t GetMakeCameraMode() override { return g_CharacterPreviewTask.GetMakeCameraMode(); }
    int32_t GetSelectCameraMode() override { return g_CharacterPreviewTask.GetSelectCameraMode(); }
};

// Only the address is handed over at installation, so the object has to live as long as the
// program.
CPreviewTaskStages s_Stages;

// Id 0 stands for no character and is answered without a search.
CPlayerCharacter* FindCharacter(uint32_t id)
{
    return id != 0 ? g_GameStateTask.FindActorCharacter(id) : nullptr;
}

CActorModel* FindCharacterModel(uint32_t id)
{
    CPlayerCharacter* character = FindCharacter(id);
    return character != nullptr ? character->GetModel() : nullptr;
}

// Maps a field number to its place in the appearance block. WriteField must name the same member
// for each field, or a value written would be read back from elsewhere. Parts 8 and 9 keep their
// item id and colour in one equipment entry; an unknown field reads as 0.
int32_t ReadField(const S_APPEARANCE& look, int32_t field)
{
    switch (field) {
    case LOOK_SEX: return look.nSexCode;
    case LOOK_BODY_TYPE: return look.nBodyType;
    case LOOK_PART9: return static_cast<int32_t>(look.aEquipment[9].nItemId);
    case LOOK_COLOUR9: return static_cast<int32_t>(look.aEquipment[9].nValue);
    case LOOK_PART8: return static_cast<int32_t>(look.aEquipment[8].nItemId);
    case LOOK_PART8B: return look.nLookByteA;
    case LOOK_COLOUR8: return static_cast<int32_t>(look.aEquipment[8].nValue);
    case LOOK_COLOUR10: return static_cast<int32_t>(look.aEquipment[10].nValue);
    case LOOK_TONE: return look.nLookByteB;
    case LOOK_VOICE: return look.nLookFlag;
    case LOOK_SHAPE: return look.nShapeWeight;
    case LOOK_HEIGHT_SLIDER: return look.nHeightSlider;
    case LOOK_HEIGHT_SCALE: return look.nBodyValue;
    case LOOK_BIRTH_MONTH: return look.nBirthMonth;
    case LOOK_BIRTH_DAY: return look.nBirthDay;
    default: return 0;
    }
}

// The counterpart of ReadField. The narrow members keep only the low bits: 300 written to a byte
// field becomes 44, and 70000 in a 16-bit field becomes 4464, so callers must keep values in
// range. An unknown field changes nothing.
void WriteField(S_APPEARANCE& look, int32_t field, int32_t value)
{
    const uint32_t word = static_cast<uint32_t>(value);
    switch (field) {
    case LOOK_SEX: look.nSexCode = value; break;
    case LOOK_BODY_TYPE: look.nBodyType = static_cast<uint8_t>(value); break;
    case LOOK_PART9: look.aEquipment[9].nItemId = word; break;
    case LOOK_COLOUR9: look.aEquipment[9].nValue = word; break;
    case LOOK_PART8: look.aEquipment[8].nItemId = word; break;
    case LOOK_PART8B: look.nLookByteA = static_cast<uint8_t>(value); break;
    case LOOK_COLOUR8: look.aEquipment[8].nValue = word; break;
    case LOOK_COLOUR10: look.aEquipment[10].nValue = word; break;
    case LOOK_TONE: look.nLookByteB = static_cast<uint8_t>(value); break;
    case LOOK_VOICE: look.nLookFlag = static_cast<uint8_t>(value); break;
    case LOOK_SHAPE: look.nShapeWeight = static_cast<uint16_t>(value); break;
    case LOOK_HEIGHT_SLIDER: look.nHeightSlider = static_cast<uint16_t>(value); break;
    case LOOK_HEIGHT_SCALE: look.nBodyValue = static_cast<uint16_t>(value); break;
    case LOOK_BIRTH_MONTH: look.nBirthMonth = static_cast<uint8_t>(value); break;
    case LOOK_BIRTH_DAY: look.nBirthDay = static_cast<uint8_t>(value); break;
    default: break;
    }
}

// Copies count units of text into a destination of capacity units and terminates it.
bool CopyUnits(const wchar_t* text, int count, wchar_t* dest, int capacity)
{
    if (dest == nullptr || capacity <= 0)
        return false;
    int n = 0;
    // The count bound comes before the read of text[n], since a full name field need not hold a
    // terminator. With count 5 and capacity 4, three units and the terminator are written.
    for (; n < count && n < capacity - 1 && text[n] != 0; ++n)
        dest[n] = text[n];
    dest[n] = 0;
    return true;
}

} // namespace

// Reads from the effective appearance, whereas SetLookValue writes the base, so the two need not
// be the same block. A missing character reads as 0, the same as a field that holds 0.
int32_t CGameCharacterPreviewSource::GetLookValue(uint32_t actorId, int32_t field)
{
    const CPlayerCharacter* character = FindCharacter(actorId);
    return character != nullptr ? ReadField(character->GetEffectiveAppearance(), field) : 0;
}

// Changes only the character's data. The model is not touched here; RefreshLookParts hands the
// character to the model's look again.
void CGameCharacterPreviewSource::SetLookValue(uint32_t actorId, int32_t field, int32_t value)
{
    if (CPlayerCharacter* character = FindCharacter(actorId))
        WriteField(character->m_Base, field, value);
}

bool CGameCharacterPreviewSource::CopyFamilyName(uint32_t actorId, wchar_t* dest, int capacity)
{
    const CPlayerCharacter* character = FindCharacter(actorId);
    if (character == nullptr)
        return EmptyText(dest, capacity);
    return character->m_Name.CopyFirstPart(dest, capacity);
}

// The name is one text in which firstCount units belong to the family name and the rest to the
// given name. With firstCount 4 the copy starts at text[4] and may take up to kMaxUsed - 4 units.
bool CGameCharacterPreviewSource::CopyGivenName(uint32_t actorId, wchar_t* dest, int capacity)
{
    const CPlayerCharacter* character = FindCharacter(actorId);
    if (character == nullptr)
        return EmptyText(dest, capacity);
    const S_CHAR_NAME& name = character->m_Name;
    const int first = name.firstCount;
    // The count is checked before it moves the pointer, as a bad one would start the copy outside
    // the text. A count equal to kMaxUsed is allowed and leaves an empty given name.
    if (first < 0 || first > S_CHAR_NAME::kMaxUsed)
        return EmptyText(dest, capacity);
    return CopyUnits(name.text + first, S_CHAR_NAME::kMaxUsed - first, dest, capacity);
}

bool CGameCharacterPreviewSource::CopyName(uint32_t actorId, wchar_t* dest, int capacity)
{
    const CPlayerCharacter* character = FindCharacter(actorId);
    if (character == nullptr)
        return EmptyText(dest, capacity);
    // Copies both parts as they stand in the text, with no separator added between them.
    return CopyUnits(character->m_Name.text, S_CHAR_NAME::kMaxUsed, dest, capacity);
}

void CGameCharacterPreviewSource::SetCharacterName(uint32_t actorId, const wchar_t* family, const wchar_t* given)
{
    if (CPlayerCharacter* character = FindCharacter(actorId))
        character->m_Name.Set(family, given);
}

// Stops the character and clears its state and actions, as SetUpSlotPreview does for a preview,
// but leaves look, name and model alone.
void CGameCharacterPreviewSource::ResetMakeActor(uint32_t actorId)
{
    CPlayerCharacter* character = FindCharacter(actorId);
    if (character == nullptr)
        return;
    character->m_nMoveSpeed = 0;
    character->m_nStateWord = kCharacterResetWord;
    character->ResetMoveAndAction(0);
}

bool CGameCharacterPreviewSource::HasModel(uint32_t actorId)
{
    return FindCharacterModel(actorId) != nullptr;
}

// Gives up the model but keeps the character in the game state, so CreateModel can build a new one
// for the same actor. RemovePreviewActor, in contrast, removes the actor too.
void CGameCharacterPreviewSource::ReleaseModel(uint32_t actorId)
{
    CPlayerCharacter* character = FindCharacter(actorId);
    if (character != nullptr && character->m_pVisual != nullptr)
        character->m_pVisual->Release(*character, 0);
}

void CGameCharacterPreviewSource::CreateModel(uint32_t actorId)
{
    CPlayerCharacter* character = FindCharacter(actorId);
    if (character != nullptr && character->m_pVisual != nullptr)
        character->m_pVisual->Create(*character);
}

// Copies the model's own position and facing, not the actor's. Without a model the pose is left as
// the caller passed it.
bool CGameCharacterPreviewSource::GetModelPose(uint32_t actorId, S_MODEL_POSE& pose)
{
    const CActorModel* model = FindCharacterModel(actorId);
    if (model == nullptr)
        return false;
    const S_VECTOR4& p = model->m_vPosition;
    const S_VECTOR4& d = model->m_vFacing;
    pose = S_MODEL_POSE{{p.x, p.y, p.z, p.w}, {d.x, d.y, d.z, d.w}};
    return true;
}

// Takes four floats each for position and direction and writes them straight into the model; the
// actor's position, which MoveTowardCamera changes, stays as it is.
void CGameCharacterPreviewSource::SetModelPose(uint32_t actorId, const S_MODEL_POSE& pose)
{
    if (CActorModel* model = FindCharacterModel(actorId)) {
        const float* p = pose.afPosition;
        const float* d = pose.afDirection;
        model->m_vPosition = {p[0], p[1], p[2], p[3]};
        model->m_vFacing = {d[0], d[1], d[2], d[3]};
        // Set together with the pose, so the model is marked as placed whenever its position comes
        // from here.
        model->m_nPlaced = 1;
    }
}

void CGameCharacterPreviewSource::SetModelScale(uint32_t actorId, float scale)
{
    // The model takes whole percents: 1.05 becomes 105. Rounding matters because float products
    // can fall just below the whole number, and a plain cast would then lose one percent.
    if (CActorModel* model = FindCharacterModel(actorId))
        model->SetScale(static_cast<int32_t>(std::lround(scale * 100.0f)));
}

// A missing model gives 1 here, not the -1 of GetOpacity, so use HasModel to learn whether there
// is one.
float CGameCharacterPreviewSource::GetTargetOpacity(uint32_t actorId)
{
    if (FindCharacterModel(actorId) == nullptr)
        return 1.0f;
    auto it = m_Fades.find(actorId);
    return it != m_Fades.end() ? it->second.fTarget : 1.0f;
}

// Sets both ends of the fade: equal values hold the opacity, while 0 and 1 start a fade in. The
// entry is stored even without a model, and UpdateMotionControllers applies it once one exists.
void CGameCharacterPreviewSource::SetOpacity(uint32_t actorId, float current, float target)
{
    m_Fades[actorId] = {current, target};
    if (CActorModel* model = FindCharacterModel(actorId))
        model->SetAlpha(current);
}

void CGameCharacterPreviewSource::RefreshLookParts(uint32_t actorId)
{
    // Without the look data table the parts stay as they are.
    if (GetTable01050016() == nullptr)
        return;
    CPlayerCharacter* character = FindCharacter(actorId);
    CActorModel* model = character != nullptr ? character->GetModel() : nullptr;
    CActorLook* look = model != nullptr ? model->GetLook() : nullptr;
    // The look takes its parts from the character again, the tone among them.
    if (look != nullptr)
        look->Init(*model, *character);
}

// Turns from the present facing, so calls add up: two turns of 0.5 radians make 1. The position
// does not change.
void CGameCharacterPreviewSource::RotateModel(uint32_t actorId, float radians)
{
    if (CActorModel* model = FindCharacterModel(actorId)) {
        S_VECTOR4 turned;
        Vec4RotateY(&turned, model->m_vFacing, radians);
        model->m_vFacing = turned;
    }
}

// Returns 0 both without a model and when the model names no sound for the sample. GetKindParam
// also fills a second value, which is not needed here.
int32_t CGameCharacterPreviewSource::GetVoiceSoundId(uint32_t actorId, int32_t sample, int32_t /*voice*/)
{
    // The model reads the voice from the character's style byte, stored just before.
    const CActorModel* model = FindCharacterModel(actorId);
    if (model == nullptr)
        return 0;
    int32_t sound = 0;
    int32_t second = 0;
    model->GetKindParam(sample, sound, second);
    return sound;
}

void CGameCharacterPreviewSource::PlaySoundAtCamera(int32_t soundId, int32_t /*count*/, float /*volume*/)
{
    // The interface sound plays at the camera, timed, with the voice's 30 s life.
    GetSoundManager().PlayInterfaceSound(static_cast<uint32_t>(soundId));
}

// InstallGameCharacterPreviewSource calls this, so the stages come and go together with the
// source.
void InstallGameCharacterMakeStages()
{
    SetCharacterMakeStages(&s_Stages);
}

void RemoveGameCharacterMakeStages()
{
    SetCharacterMakeStages(nullptr);
}

// May be called repeatedly: a character that already exists is accepted as it is and not added to
// the active actors again.
bool CGameCharacterPreviewSource::FindOrCreateMakeActor(uint32_t actorId)
{
    // This test is needed because FindCharacter also gives null for 0, and the code would go on to
    // create an actor with that id.
    if (actorId == 0)
        return false;
    if (FindCharacter(actorId) != nullptr)
        return true;
    CPlayerCharacter* character = g_GameStateTask.FindOrCreatePlayerCharacter(actorId);
    if (character == nullptr)
        return false;
    g_GameStateTask.AddActiveActor(character);
    return true;
}

void CGameCharacterPreviewSource::SetPulse(uint32_t actorId, bool on, float period, float offset, float strength)
{
    if (CActorModel* model = FindCharacterModel(actorId))
        model->SetGlowPulse(on ? 1 : 0, period, offset, strength);
}

// False means either that the glow is off or that there is no model.
bool CGameCharacterPreviewSource::IsPulseOn(uint32_t actorId)
{
    const CActorModel* model = FindCharacterModel(actorId);
    return model != nullptr && model->m_nGlowOn != 0;
}

// A given rgba must point to four floats. Null stands for opaque black, and the colour is passed
// on even when the tint is turned off.
void CGameCharacterPreviewSource::SetTint(uint32_t actorId, bool on, const float* rgba)
{
    CActorModel* model = FindCharacterModel(actorId);
    if (model == nullptr)
        return;
    const S_VECTOR4 colour = rgba != nullptr ? S_VECTOR4{rgba[0], rgba[1], rgba[2], rgba[3]}
                                             : S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
    model->SetGlowOverride(on ? 1 : 0, colour);
}

// If slot 1 holds no camera, or one of another type, the cast gives null: nothing moves and the
// message is not handed on.
void CGameCharacterPreviewSource::MoveCameraToMakePoint(const S_TASK_MESSAGE& arrived)
{
    // The dolly camera of slot 1 makes the move and sends the message when it stands there.
    if (auto* camera = dynamic_cast<CDollyCamera*>(g_CameraTask.GetCamera(kMakeCameraSlot)))
        camera->StartMove(arrived);
}

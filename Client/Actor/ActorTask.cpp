/*
 * Owns the actor models, keyed by actor id, and creates, changes and removes them as task messages
 * ask. HandleMessage starts the task and passes data messages to OnModelCommand, which picks the
 * work by sub-id. m_Models owns the models while m_DrawList only borrows them, so a model must
 * leave the draw list no later than its deletion, and each change to the map sets m_bOrderStale. A
 * model released with a fade stays in the map, but FindActorModel no longer returns it and a
 * create command for its id replaces it.
 */
#include "Client/Actor/ActorTask.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModelKinds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Actor/Models/ObjectModel.h"
#include "Client/Actor/PlacedObjects.h"
#include "Client/Data/Formats/TaggedTable.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/TaskMessage.h"

#include <cmath>
#include <cstring>
#include <new>

CActorTask g_ActorTask;

namespace {
// The per-frame drawing scratch that belongs to the task.
alignas(16) uint8_t s_aScratch[kActorScratchBytes];

int32_t Word(const S_TASK_MESSAGE& msg, int i)
{
    return static_cast<int32_t>(msg.anParam[i]);
}

// A motion entry's two tables of 16 key times: float words 4..19 and 20..35.
constexpr size_t kFirstKeyTimeOffset = 16;
// Two tables of 16 floats take 128 bytes, so an entry must be at least 16 + 128 = 144 bytes long
// before its key times may be read.
constexpr size_t kKeyTimesEnd = kFirstKeyTimeOffset + sizeof(S_MOTION_TIMING::afKeys);

// Makes no size check of its own: the entry must reach kKeyTimesEnd, which FindMotionTiming tests
// before it calls.
void CopyKeyTimes(const uint8_t* entry, S_MOTION_TIMING& timing)
{
    std::memcpy(timing.afKeys, entry + kFirstKeyTimeOffset, sizeof(timing.afKeys));
}

// The length of the motion the controller plays: player A while it plays alone (state 2), B in
// states 3 and 4, C in states 5 and 6; 0 otherwise.
float PlayingMotionLength(const CMotionController& motion)
{
    switch (motion.GetState()) {
    case 2: return motion.GetPlayer(0).m_Motion.GetLength();
    case 3:
    case 4: return motion.GetPlayer(1).m_Motion.GetLength();
    case 5:
    case 6: return motion.GetPlayer(2).m_Motion.GetLength();
    default: return 0.0f;
    }
}

// An item-visual entry: its code word and its type word.
struct S_ITEM_VISUAL_ENTRY {
    int32_t code;
    int32_t type;
};

// The entry of an item code; false for a code that is negative or past the table, an empty
// entry, an entry too short for its two words, or no table.
bool FindItemVisualEntry(int32_t itemCode, S_ITEM_VISUAL_ENTRY& out)
{
    const S_RESOURCE_BLOB* table = GetTable01050016();
    if (!table || itemCode < 0 || itemCode >= GetEitEntryCount(table))
        return false;
    uint32_t room = 0;
    const uint8_t* entry = GetEitEntry(table, itemCode, &room);
    if (!entry || room < 8)
        return false;
    // The entry is plain bytes, so the words are copied out rather than read through a cast
    // pointer that might be misaligned.
    std::memcpy(&out.code, entry, 4);
    std::memcpy(&out.type, entry + 4, 4);
    return true;
}
} // namespace

bool PrepareActorTask(IFileDataManager* files)
{
    // Later changes of the range option reach the task through this sink; LoadData sets the first
    // cap itself from the option's return value.
    SetActorRangeSink([](uint32_t range) { g_ActorTask.SetDrawCap(range); });
    return g_ActorTask.LoadData(files);
}

int32_t PlaceActorModel(int32_t id, const S_VECTOR4& position, const S_VECTOR4& direction)
{
    // Id 0 counts as done, while an id without a usable model is reported as 0.
    if (id == 0)
        return 1;
    CActorModel* model = g_ActorTask.FindActorModel(id);
    if (!model)
        return 0;
    model->SetAlpha(1.0f);
    // Without terrain the given height stays (the terrain's "none" is no ground).
    const float ground = GetTerrainHeight(position.x, position.z, nullptr);
    // The ground height replaces the given y: with ground at 120, a y of 300 is dropped. At -50000
    // or below the 300 stays.
    model->m_vPosition = {position.x, ground > -50000.0f ? ground : position.y, position.z, position.w};
    model->m_vFacing = direction;
    model->m_nPlaced = 1;
    return 1;
}

CActor* FindActorForModel(int32_t id)
{
    return GetActorWorld().FindWorldActor(id);
}

CActorTask::CActorTask() : CStateTask(kTaskActors)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1004);
}

CActorTask::~CActorTask()
{
    m_ModelData.Unload();
    m_BodyShapes.Free();
    m_DrawList.clear();
    for (auto& entry : m_Models)
        delete entry.second;
    m_Models.clear();
    m_bOrderStale = true;
}

bool CActorTask::LoadData(IFileDataManager* files)
{
    // Without the model data the task goes on: object models are refused and player models
    // are not set up again, character models keep their construction values.
    m_ModelData.Unload();
    // The two loads are independent, and null files leave both flags false. Only the model data
    // decides the return value.
    m_bModelDataLoaded = files != nullptr && m_ModelData.Load(*files) != 0;
    m_bBodyShapesLoaded = files != nullptr && m_BodyShapes.Load(*files);
    SetDrawCap(ApplyActorRangeOption());
    return m_bModelDataLoaded;
}

void CActorTask::OnDestroy()
{
    // Sub-id 12 goes out while the models still exist; it pairs with the sub-id 2 that
    // HandleMessage sends at the start.
    S_TASK_MESSAGE msg(kTaskSceneRender, TASK_KIND_DATA, 12);
    SendTaskMessage(msg);
    CStateTask::OnDestroy();
    m_DrawList.clear();
    ReleaseAllModels();
    // The scratch is a static array, so the pointer is dropped and nothing is freed.
    m_pScratchBuffer = nullptr;
}

CActorModel* CActorTask::FindActorModel(int32_t id) const
{
    if (id == 0)
        return nullptr;
    auto it = m_Models.find(id);
    // A released model may still be in the map, yet it is reported as missing so that commands do
    // not act on it.
    if (it == m_Models.end() || it->second->GetLifeState() == MODEL_LIFE_RELEASED)
        return nullptr;
    return it->second;
}

// Reads the map directly, so unlike FindActorModel it also returns the own player's model after
// its release.
CActorModel* CActorTask::FindPlayerModel() const
{
    const int32_t own = static_cast<int32_t>(GetActorWorld().OwnPlayerId());
    if (own == 0)
        return nullptr;
    auto it = m_Models.find(own);
    return it == m_Models.end() ? nullptr : it->second;
}

// On true the task owns the model and will delete it; on false it still belongs to the caller. A
// released model also blocks its id here, whereas the create commands replace it.
bool CActorTask::InsertModel(CActorModel* model)
{
    if (!model || m_Models.count(model->GetActorId()) != 0)
        return false;
    m_Models.emplace(model->GetActorId(), model);
    m_bOrderStale = true;
    return true;
}

bool CActorTask::FindModel(int32_t actorId, S_ACTOR_MODEL_POSE& pose) const
{
    const CActorModel* model = FindActorModel(actorId);
    if (!model)
        return false;
    model->GetReferencePoint(pose.vReferencePoint);
    pose.vTurnedFacing = model->GetTurnedFacing();
    return true;
}

bool CActorTask::GetModelPosition(int32_t actorId, S_VECTOR4& position) const
{
    const CActorModel* model = FindActorModel(actorId);
    if (!model)
        return false;
    position = model->m_vPosition;
    return true;
}

bool CActorTask::GetCurrentMotionTiming(int32_t actorId, S_MOTION_TIMING& timing) const
{
    const CActorModel* model = FindActorModel(actorId);
    if (!model)
        return false;
    timing.nGroup = model->m_anMotionInfo[0];
    timing.nId = model->m_anMotionInfo[1];
    CopyKeyTimes(model->GetMotionEntry(), timing);
    // The length comes from the motion player that the controller's state selects, so it is 0 in a
    // state outside 2 to 6.
    timing.fLength = PlayingMotionLength(model->GetMotionController());
    return true;
}

bool CActorTask::FindMotionTiming(int32_t actorId, int32_t group, int32_t id, int32_t variant,
                                  S_MOTION_TIMING& timing) const
{
    const CActorModel* model = FindActorModel(actorId);
    if (!model)
        return false;
    S_MOTION_STATE request;
    request.nGroup = group;
    request.nId = id;
    request.nVariant = variant;
    const CTaggedTableLeaf* set = model->FindMotionSet(request, nullptr);
    // Only the set's first element is used, and a set whose elements are too short for both key
    // tables counts as not found.
    const uint8_t* entry = set && set->GetElementSize() >= kKeyTimesEnd ? set->GetElement(0) : nullptr;
    if (!entry)
        return false;
    timing.nGroup = group;
    timing.nId = id;
    CopyKeyTimes(entry, timing);
    // The motion is looked up, not played, so there is no player to ask for a length.
    timing.fLength = 0.0f;
    return true;
}

int CActorTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The kind-none message is the start: it tells the scene render task and makes the scratch
    // available. Kinds other than this and data are accepted without effect.
    if (msg.nKind == TASK_KIND_NONE) {
        S_TASK_MESSAGE start(kTaskSceneRender, TASK_KIND_DATA, 2);
        SendTaskMessage(start);
        m_pScratchBuffer = s_aScratch;
        return 1;
    }
    if (msg.nKind == TASK_KIND_DATA)
        return OnModelCommand(msg);
    return 1;
}

// Works in two stages. The first switch takes commands that find their own target or have their
// own answer to a missing model. The others go on to one shared look-up, which returns 0 without a
// model, and then to the second switch.
int CActorTask::OnModelCommand(const S_TASK_MESSAGE& msg)
{
    const int32_t id = Word(msg, 0);
    switch (msg.nSubId) {
    case 0: return CreateCharacterModel(msg);
    case 1: return RemoveModel(id, Word(msg, 1));
    case 2: return CreateObjectModel(msg);
    case 6: {
        CActor* actor = FindActorForModel(id);
        if (!actor)
            return 0;
        // A model fading out after its release counts as gone.
        CActorModel* model = actor->GetId() != kHeldAsideModelId ? FindActorModel(actor->GetId()) : nullptr;
        if (!model)
            return 0;
        model->SetAttachPreset(Word(msg, 1) != 0 ? 3 : 2);
        return 1;
    }
    case 7:
    case 8: return ApplyItemVisual(msg);
    case 14: return RefreshPlayerModel(id);
    case 19:
        ReleaseAllModels();
        return 1;
    case 21: {
        // Searches the map itself, so a model that is fading out can still start a trail. A
        // missing model is not a failure here.
        auto it = m_Models.find(id);
        if (it != m_Models.end()) {
            it->second->GetBehaviour().StartTrail(PayloadToFloat(msg.anParam[1]));
        }
        return 1;
    }
    case 22:
        // Returns 1 whether or not a model was found.
        if (CActorModel* model = FindActorModel(id))
            model->RefreshAttachments();
        return 1;
    case 18: {
        CActor* actor = FindActorForModel(id);
        CActorKind13_15* object = actor ? AsActorKind13_15(actor) : nullptr;
        CActorModel* model = object ? FindActorModel(object->GetId()) : nullptr;
        if (!model)
            return 0;
        model->SetObjectState(Word(msg, 1));
        // The collision object is built from the model's first part, so after the state change the
        // old one is taken out and a new one registered. Without model data the object is left
        // with no collision.
        GetPlacedObjects().RemoveCollisionObject(object->GetId());
        if (model->HasModelData())
            GetPlacedObjects().AddModelCollisionObject(object->GetId(), model->GetFirstPartShape(),
                                                       object->m_nHeading * -0.034906585f, model->m_vPosition.x,
                                                       model->m_vPosition.y, model->m_vPosition.z);
        if (IActionController* controller = object->GetActionController())
            controller->Play(0, 0, 2, 0);
        return 1;
    }
    default: break;
    }
    // 3 to 5 (actor motions, played by the actors themselves) and unknown sub-ids do nothing.
    if (msg.nSubId < 7 || msg.nSubId > 22)
        return 1;
    // Reached by sub-ids 9 to 13, 15 to 17 and 20; the first switch has already returned for the
    // rest of the range.
    CActorModel* model = FindActorModel(id);
    if (!model)
        return 0;
    CModelAppearance& look = *model->GetAppearance();
    switch (msg.nSubId) {
    case 9: return look.ApplyPartA(Word(msg, 1), Word(msg, 2)) != 0 ? 1 : 0;
    case 10: return look.ApplyPartB(Word(msg, 1), Word(msg, 2)) != 0 ? 1 : 0;
    case 11: return look.SetColorPairB(Word(msg, 1));
    case 12: return look.SetColorPairA(Word(msg, 1));
    case 13: return look.SetColor(Word(msg, 1));
    case 15: return model->SetBodyShape(nullptr, Word(msg, 1), Word(msg, 2)) != 0 ? 1 : 0;
    // Changes the weight alone by passing the current body type back in, where sub-id 15 supplies
    // both.
    case 16: return model->SetBodyShape(nullptr, model->m_nBodyType, Word(msg, 1)) != 0 ? 1 : 0;
    case 17:
        // The message carries a percentage: 75 gives an alpha of 0.75. This also moves a new model
        // on to the shown state; models in other states keep theirs.
        model->SetAlpha(static_cast<float>(Word(msg, 1)) * 0.01f);
        if (model->GetLifeState() == MODEL_LIFE_NEW)
            model->SetLifeState(MODEL_LIFE_SHOWN);
        return 1;
    case 20:
        if (model->m_nModelKind != 9)
            return 0;
        // Only the mode changes; the effect code is the one the model already has.
        model->SetObjectEffect(model->m_nEffectCode, Word(msg, 1));
        return 1;
    default: return 1;
    }
}

// Words of the message: 0 the id, 1 the heading, 2 to 4 the position in whole units, 5 the opacity
// choice. The model enters the map only after a successful set-up, so a failure needs nothing more
// than its deletion.
int CActorTask::CreateCharacterModel(const S_TASK_MESSAGE& msg)
{
    const int32_t id = Word(msg, 0);
    auto old = m_Models.find(id);
    if (old != m_Models.end()) {
        // A live model refuses a second one under its id. A released one is deleted at once, so
        // its fade ends even if the creation then fails.
        if (old->second->GetLifeState() != MODEL_LIFE_RELEASED)
            return 0;
        DeleteModel(old);
    }
    CActor* actor = FindActorForModel(id);
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return 0;
    const float x = static_cast<float>(Word(msg, 2));
    const float y = static_cast<float>(Word(msg, 3));
    const float z = static_cast<float>(Word(msg, 4));
    S_TERRAIN_POINT normal = {};
    // Called for the ground normal only; the height it returns is dropped, as y comes from the
    // message.
    GetTerrainHeight(x, z, &normal);

    const int32_t modelType = character->GetEffectiveLookSource();
    CActorModel* model = CreateCharacterModelOfType(
        id, modelType, static_cast<uint32_t>(id) == GetActorWorld().OwnPlayerId());
    if (!model)
        return 0;
    const int32_t kind = model->m_nModelKind;
    const int32_t flags = id == kHeldAsideModelId ? 0x3000 : 2048;
    if (!model->Setup(*character, flags, character->GetEffectiveBodyValue(), nullptr,
                      character->GetEffectiveBodyType(), character->GetEffectiveShapeWeight())) {
        delete model;
        return 0;
    }
    // Look source 0 gives 0. Otherwise a single-skin model, kind 5, gives 3, and a template model,
    // kind 4, gives 2.
    model->GetAppearance()->SetKind(character->GetEffectiveLookSource() == 0 ? 0 : kind == 5 ? 3 : 2);
    // A nonzero word 5 leaves the opacity as construction and set-up made it.
    if (Word(msg, 5) == 0)
        model->m_fOpacity = 1.0f;
    // The heading is cut to a signed byte: 200 arrives as -56.
    model->SetPlacement(x, y, z, static_cast<int8_t>(Word(msg, 1)));
    S_VECTOR4 up = {normal.x, normal.y, normal.z, 0.0f};
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    // The normal is scaled to length 1, so (0, 2, 0) becomes (0, 1, 0). It is still all zeros if
    // the terrain filled in nothing; the test then avoids a division by zero and takes straight
    // up.
    model->m_vUp = length > 0.0f ? S_VECTOR4{up.x / length, up.y / length, up.z / length, 1.0f}
                                 : S_VECTOR4{0.0f, 1.0f, 0.0f, 1.0f};
    m_Models.emplace(id, model);
    m_bOrderStale = true;
    return 1;
}

// Follows the same steps as CreateCharacterModel, but takes position and heading from the actor
// rather than the message, and also registers a collision object.
int CActorTask::CreateObjectModel(const S_TASK_MESSAGE& msg)
{
    const int32_t id = Word(msg, 0);
    auto old = m_Models.find(id);
    if (old != m_Models.end()) {
        if (old->second->GetLifeState() != MODEL_LIFE_RELEASED)
            return 0;
        DeleteModel(old);
    }
    CActor* actor = FindActorForModel(id);
    CActorKind13_15* object = actor ? AsActorKind13_15(actor) : nullptr;
    // Unlike character models, an object model is refused when the model data did not load.
    if (!object || !m_bModelDataLoaded)
        return 0;
    CActorModel* model = new (std::nothrow) CObjectModel(id, MODEL_KIND_OBJECT, Word(msg, 1), object->m_nModelKey);
    if (!model)
        return 0;
    // Set before Setup, and cut to the low 16 bits, while the constructor above gets the whole
    // word.
    model->m_nEffectCode = static_cast<uint16_t>(Word(msg, 1));
    model->m_nEffectMode = 1;
    if (!model->Setup(*object, id == kHeldAsideModelId ? 0x3000 : 2048, 100, nullptr, 0, 100)) {
        delete model;
        return 0;
    }
    if (Word(msg, 2) == 0)
        model->m_fOpacity = 1.0f;
    // Fractions are cut toward zero: 12.7 becomes 12 and -12.7 becomes -12.
    model->SetPlacement(std::trunc(object->m_vPosition.x), std::trunc(object->m_vPosition.y),
                        std::trunc(object->m_vPosition.z), object->m_nHeading);
    model->m_vUp = {0.0f, 1.0f, 0.0f, 1.0f};
    if (IActionController* controller = object->GetActionController())
        controller->Play(42, 6, 1, 0);
    m_Models.emplace(id, model);
    m_bOrderStale = true;
    // Comes after SetPlacement because it uses the model's position. A heading of 45 times the
    // factor is about -1.5708, minus a quarter turn in radians. RemoveModel takes the collision
    // object out again.
    if (model->HasModelData())
        GetPlacedObjects().AddModelCollisionObject(id, model->GetFirstPartShape(),
                                                   object->m_nHeading * -0.034906585f, model->m_vPosition.x,
                                                   model->m_vPosition.y, model->m_vPosition.z);
    return 1;
}

void CActorTask::DeleteModel(std::map<int32_t, CActorModel*>::iterator it)
{
    // The draw list must lose its pointer before the delete, or it would keep one to freed memory.
    // The iterator passed in is no longer valid when this method returns.
    for (auto d = m_DrawList.begin(); d != m_DrawList.end(); ++d) {
        if (*d == it->second) {
            m_DrawList.erase(d);
            break;
        }
    }
    delete it->second;
    m_Models.erase(it);
    m_bOrderStale = true;
}

// Cuts the links from both sides: each linked model loses its parent, and the slot here goes back
// to 0. A linked id that has no model any more is simply cleared.
void CActorTask::UnlinkModels(CActorModel& model)
{
    for (int32_t& linked : model.m_anLinkedModels) {
        if (linked == 0)
            continue;
        auto it = m_Models.find(linked);
        if (it != m_Models.end()) {
            it->second->m_nParentLink = 0;
            it->second->GetBody().SetParentLink(nullptr, -1);
        }
        linked = 0;
    }
}

// Returns 1 even when there is no model, so a repeated removal does no harm. With or without a
// fade, the model leaves the draw list at once.
int CActorTask::RemoveModel(int32_t id, int32_t fade)
{
    for (auto d = m_DrawList.begin(); d != m_DrawList.end(); ++d) {
        if ((*d)->GetActorId() == id) {
            m_DrawList.erase(d);
            break;
        }
    }
    auto it = m_Models.find(id);
    // An object's collision goes right away, even if its model is missing or is about to fade. Its
    // linked models are detached while the model can still name them.
    if (IsActorKind13_15Id(id)) {
        GetPlacedObjects().RemoveCollisionObject(id);
        if (it != m_Models.end())
            UnlinkModels(*it->second);
    }
    if (it == m_Models.end())
        return 1;
    // A fade only marks the model as released and keeps it in the map; otherwise it is deleted
    // here.
    if (fade != 0)
        it->second->SetLifeState(MODEL_LIFE_RELEASED);
    else
        DeleteModel(it);
    return 1;
}

int CActorTask::RefreshPlayerModel(int32_t id)
{
    CActor* actor = FindActorForModel(id);
    CPlayerCharacter* player = actor ? AsPlayerCharacter(actor) : nullptr;
    CActorModel* model = player ? FindActorModel(player->GetId()) : nullptr;
    if (!model)
        return 0;
    // Without model data the existing model is left as it is, and the command still counts as
    // done.
    if (!m_bModelDataLoaded)
        return 1;
    // Sets up the same model object again from the player's present values, so pointers to it stay
    // valid and the map is unchanged.
    model->Setup(*player, player->GetId() == kHeldAsideModelId ? 0x3000 : 2048, player->GetEffectiveBodyValue(),
                 nullptr, player->GetEffectiveBodyType(), player->GetEffectiveShapeWeight());
    if (IActionController* controller = player->GetActionController())
        controller->Play(0, 0, 2, 0);
    return 1;
}

// Sub-ids 7 and 8 both name an item code in word 1, whose table entry gives a type and a code. The
// type decides whether the whole look changes or one part.
int CActorTask::ApplyItemVisual(const S_TASK_MESSAGE& msg)
{
    CActor* actor = FindActorForModel(Word(msg, 0));
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    CActorModel* model = character ? FindActorModel(Word(msg, 0)) : nullptr;
    if (!model)
        return 0;
    S_ITEM_VISUAL_ENTRY entry = {};
    if (!FindItemVisualEntry(Word(msg, 1), entry))
        return 0;
    CModelAppearance& look = *model->GetAppearance();
    // Types 15 to 45 replace the whole look, so the motion is restarted and the weapon hit kind is
    // taken again from the item equipped in slot 0, not from the item in the message.
    if (entry.type >= 15 && entry.type <= 45) {
        if (look.ApplyWhole(Word(msg, 1)) == 0)
            return 0;
        model->RestartMotion();
        model->SetWeaponClass(static_cast<int32_t>(character->GetEffectiveEquipId(0)));
        return 1;
    }
    // Sub-id 8 applies the entry's type and code directly. Sub-id 7 first tries the item with the
    // value in word 2, and falls back to type and code only if that returns 0.
    if (msg.nSubId == 8) {
        if (look.ApplyTypeCode(entry.type, entry.code) == 0)
            return 0;
    } else if (look.ApplyEntryWithValue(Word(msg, 1), Word(msg, 2)) == 0 &&
               look.ApplyTypeCode(entry.type, entry.code) == 0) {
        return 0;
    }
    // For character models this call sets the armour hit kind. Sub-id 8 uses item 13, the same
    // item that SetArmourHitKind takes for an empty slot.
    if (entry.type == 2)
        model->SetSecondWeaponClass(msg.nSubId == 8 ? 13 : Word(msg, 1));
    return 1;
}

void CActorTask::ReleaseAllModels()
{
    // Emptied first, as the loop below deletes the models it points to.
    m_DrawList.clear();
    for (auto& entry : m_Models) {
        delete entry.second;
        // An actor still in the world has its visual cleared, so that it does not hold on to the
        // deleted model. An id whose actor is gone needs only the delete.
        if (CActor* actor = FindActorForModel(entry.first)) {
            if (actor->m_pVisual)
                actor->m_pVisual->ClearModel();
        }
    }
    m_Models.clear();
    m_bOrderStale = true;
}

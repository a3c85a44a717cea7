/*
 * Gives actors their visible form and takes it away again. Characters and kinds 13 to 15 get a
 * model by sending commands to the actor task, which owns it; the visual holds just a pointer
 * looked up afterwards. Other object actors are built from the elements of a geometry entry, each
 * placed as a separate object whose handle is recorded in the actor's part list. Create must
 * succeed before state, variant or opacity have a model or parts to act on. Each Release also
 * clears the target and sends an effect command for the actor.
 */
#include "Client/Actor/ActorVisual.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlacedObjects.h"
#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Base/TaskMessage.h"

#include <cmath>

namespace {
// One heading unit is 2 degrees, so a heading of 45 becomes a quarter turn.
constexpr float kHeadingToRadians = 3.14159265f / 90.0f;

PFN_CONDITION_EFFECTS s_pfnConditionEffects = nullptr;

// Id 0 stands for no target, so an actor whose id is 0 does not clear anything.
void ClearTargetIfHeld(const CActor& actor)
{
    IActorWorld& world = GetActorWorld();
    if (world.GetTargetId(0) != 0 && world.GetTargetId(0) == actor.GetId())
        world.ClearTarget();
}

// The geometry entry of an object actor, bounded by the resource's end; false without one.
bool FindEntry(const CObjectActor& object, const uint8_t*& entry, size_t& size)
{
    entry = GetPlacedObjects().FindGeometryEntry(object.m_nModelKey, size);
    return entry != nullptr;
}

// An entry without a shape table gives shape 0, which RegisterCollision takes as nothing to
// register.
void ApplyShape(CObjectActor& object, const COgfEntry& entry)
{
    int32_t table[8] = {};
    object.m_nCollisionShape = entry.GetShapeTable(table) ? GetObjectStateShape(table, object.m_nObjectState) : 0;
}

bool IsShownState(int32_t state)
{
    return state >= 5 && state <= 7;
}
} // namespace

// States up to 2 share slot 1; from there the slot is one less than the state, so 3 gives 2 and 8
// gives 7.
int32_t GetObjectStateSlot(int32_t state)
{
    return state - 1 < 1 ? 1 : state - 1;
}

// Picks the same index as GetObjectStateSlot but stays within the eight entries: state 8 reads
// table[7], and anything higher has no shape. Entry 0 is not read.
int32_t GetObjectStateShape(const int32_t table[8], int32_t state)
{
    if (state <= 2)
        return table[1];
    if (state <= 8)
        return table[state - 1];
    return 0;
}

void SetConditionEffectPoster(PFN_CONDITION_EFFECTS post)
{
    s_pfnConditionEffects = post;
}

int32_t GetCreationOpacity(const CActor& actor)
{
    if (actor.m_pState && actor.m_pState->GetAuxState())
        return actor.IsHostile() ? 30 : 50;
    return 100;
}

int SendActorTaskCommand(int32_t subId, int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5)
{
    S_TASK_MESSAGE msg(kTaskActors, TASK_KIND_DATA, subId, w0, w1, w2, w3, w4, w5);
    return SendTaskMessage(msg);
}

int SendEffectCommand(int32_t subId, intptr_t w0, intptr_t w1, intptr_t w2, intptr_t w3)
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, subId, static_cast<TaskPayloadWord>(w0),
                       static_cast<TaskPayloadWord>(w1), static_cast<TaskPayloadWord>(w2),
                       static_cast<TaskPayloadWord>(w3));
    return SendTaskMessage(msg);
}

// ---- characters

int32_t CCharacterVisual::Create(CActor& actor)
{
    const int32_t opacity = GetCreationOpacity(actor);
    // A repeated call reports success without sending a second create command.
    if (m_pModel)
        return 1;
    // The position travels as whole numbers with the fraction cut off: 10.7 becomes 10 and -10.7
    // becomes -10.
    SendActorTaskCommand(0, actor.GetId(), actor.m_nHeading, static_cast<int32_t>(actor.m_vPosition.x),
                         static_cast<int32_t>(actor.m_vPosition.y), static_cast<int32_t>(actor.m_vPosition.z), 1);
    // The lookup decides success, not the send's return value, so the command must have been
    // carried out by the time the send returns.
    m_pModel = g_ActorTask.FindActorModel(actor.GetId());
    if (!m_pModel)
        return 0;
    SendEffectCommand(41, m_pModel->GetAppearance()->GetModelNumber(), m_pModel->GetAppearance()->GetKind(),
                      m_pModel->GetActorId());
    if (CCharacter* character = AsCharacter(&actor)) {
        if (IActionController* controller = character->GetActionController())
            m_pModel->GetMotionController().SetListener(controller->GetMotionListener());
    }
    if (opacity < 100)
        SetOpacity(actor, opacity);
    return 1;
}

// The target and the actor's effects are dealt with even when there is no model; 0 then just says
// that nothing was removed.
int32_t CCharacterVisual::Release(CActor& actor, int32_t fade)
{
    ClearTargetIfHeld(actor);
    SendEffectCommand(39, actor.GetId());
    if (!m_pModel)
        return 0;
    // Must come before the remove command, after which the model may no longer exist.
    if (AsActorKinds1To17(&actor))
        m_pModel->GetMotionController().ClearListener();
    SendActorTaskCommand(1, actor.GetId(), fade);
    // The conditions' effects are posted again for the actor (kinds 1 to 15 but 5, 8, 11, 12).
    if (s_pfnConditionEffects && AsActorKindsExcept5_8_11_12(&actor))
        s_pfnConditionEffects(actor.GetId());
    // Just the pointer is dropped: the actor task owns the model and may keep it alive while it
    // fades.
    m_pModel = nullptr;
    return 1;
}

int32_t CCharacterVisual::SetOpacity(CActor& actor, int32_t percent)
{
    if (!m_pModel)
        return 0;
    SendActorTaskCommand(17, actor.GetId(), percent);
    return 1;
}

// ---- placed objects

void CObjectVisual::ReleaseParts(CObjectActor& object, size_t from)
{
    IPlacedObjects& objects = GetPlacedObjects();
    // Releases the parts from index from to the end and leaves earlier ones alone. Callers must
    // pass no more than the current size, or the resize would add empty parts.
    for (size_t i = from; i < object.m_PlacedParts.size(); ++i)
        objects.ReleasePlacedObject(object.m_PlacedParts[i].nHandle, 1);
    object.m_PlacedParts.resize(from);
}

int32_t CObjectVisual::Create(CActor& actor)
{
    if (m_nCreated)
        return 1;
    const int32_t opacity = GetCreationOpacity(actor);
    CObjectActor* object = AsObjectActor(&actor);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!object || !FindEntry(*object, bytes, size))
        return 0;
    const COgfEntry entry(bytes, size);
    // Sets the collision shape first, because RegisterCollision further down reads it.
    ApplyShape(*object, entry);

    // The placement: a rotation about Y by -heading (2 degrees a unit), then the position.
    const float angle = -static_cast<float>(actor.m_nHeading) * kHeadingToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Row-vector layout with the translation in the last row. A heading of 45 gives c 0 and s -1,
    // which turns the X axis onto +Z.
    const float placement[16] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f,
                                 actor.m_vPosition.x, actor.m_vPosition.y, actor.m_vPosition.z, 1.0f};
    IPlacedObjects& objects = GetPlacedObjects();
    // Marks where this call's parts begin, so a failure takes back these and no earlier ones.
    const size_t before = object->m_PlacedParts.size();
    static const int32_t s_aGroups[] = {1, 2, 3, 4, 5, 7};   // group 6 is never placed
    for (int32_t group : s_aGroups) {
        for (int32_t n = entry.GetElementCount(group) - 1; n >= 0; --n) {
            S_OGF_ELEMENT element;
            if (!entry.CopyElement(n, group, &element))
                continue;
            const int32_t handle = objects.NextObjectId();
            float world[16];
            // The element's own matrix comes first in the product, so it is applied within the
            // object before the object is turned and moved into the world.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) {
                    float sum = 0.0f;
                    for (int m = 0; m < 4; ++m)
                        sum += element.afMatrix[r * 4 + m] * placement[m * 4 + k];
                    world[r * 4 + k] = sum;
                }
            if (handle == 0 || !objects.CreatePlacedObject(handle, element.nTypeId, world)) {
                // A half-placed set would stay behind with created 0 and be placed again by
                // the next detail reply; the parts of this call are taken back instead.
                ReleaseParts(*object, before);
                return 0;
            }
            // Recorded after a successful creation, so a rollback releases real objects only. The
            // element index and group let ApplyState find the part's value in the entry again.
            object->m_PlacedParts.push_back({handle, n, group});
        }
    }
    // ApplyState registers the collision itself. States below 3 leave the parts as they were
    // placed and need the collision alone.
    if (object->m_nObjectState >= 3)
        ApplyState(actor, *object);
    else
        RegisterCollision(*object);
    // The opacity has to follow this call, which sets the alpha of the group-4 parts and would
    // overwrite it.
    ApplyVariant(actor, *object);
    if (opacity < 100)
        SetOpacity(actor, opacity);
    m_nCreated = 1;
    return 1;
}

// The flag prevents a double registration and is set only after the object was accepted, so a
// failed attempt can be repeated.
int32_t CObjectVisual::RegisterCollision(CObjectActor& object)
{
    if (object.m_nCollisionRegistered || object.m_nCollisionShape == 0)
        return 0;
    if (!GetPlacedObjects().AddCollisionObject(object.GetId(), object.m_nCollisionShape,
                                               -static_cast<float>(object.m_nHeading) * kHeadingToRadians,
                                               object.m_vPosition.x, object.m_vPosition.y, object.m_vPosition.z))
        return 0;
    object.m_nCollisionRegistered = 1;
    return 1;
}

// The old collision goes first, because RegisterCollision refuses while the flag is set. If the
// removal fails, the flag stays and no second collision is added.
int32_t CObjectVisual::ApplyState(CActor&, CObjectActor& object)
{
    IPlacedObjects& objects = GetPlacedObjects();
    if (object.m_nCollisionRegistered && objects.RemoveCollisionObject(object.GetId()))
        object.m_nCollisionRegistered = 0;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!FindEntry(object, bytes, size))
        return 0;
    const COgfEntry entry(bytes, size);
    const int32_t slot = GetObjectStateSlot(object.m_nObjectState);
    // Group 4 parts are shown or hidden by alpha, in states 5 to 7 or otherwise; the other groups
    // take the value the entry holds for the slot.
    for (const auto& part : object.m_PlacedParts) {
        if (part.nGroup == 4)
            objects.SetPlacedObjectAlpha(part.nHandle, IsShownState(object.m_nObjectState) ? 100 : 0, 1);
        else
            objects.SetPlacedObjectState(part.nHandle, entry.GetElementValue(part.nElement, part.nGroup, slot));
    }
    ApplyShape(object, entry);
    RegisterCollision(object);
    return 1;
}

int32_t CObjectVisual::ApplyVariant(CActor& actor, CObjectActor& object)
{
    IPlacedObjects& objects = GetPlacedObjects();
    const bool shown = IsShownState(object.m_nObjectState);
    for (const auto& part : object.m_PlacedParts) {
        if (part.nGroup != 4)
            continue;
        // Variants count from 1 and part states from 0, so variant 1 selects state 0.
        objects.SetPlacedObjectState(part.nHandle, actor.m_nVariant - 1);
        objects.SetPlacedObjectAlpha(part.nHandle, shown ? 100 : 0, shown ? 1 : 0);
    }
    return 1;
}

// A percentage of 100 or more changes nothing and returns 0, so this cannot bring parts back to
// full opacity.
int32_t CObjectVisual::SetOpacity(CActor& actor, int32_t percent)
{
    CObjectActor* object = AsObjectActor(&actor);
    if (percent >= 100 || !object)
        return 0;
    for (const auto& part : object->m_PlacedParts)
        GetPlacedObjects().SetPlacedObjectAlpha(part.nHandle, percent, 1);
    return 1;
}

// The fade argument is ignored: the parts are released at once. Resetting m_nCreated lets Create
// build the object again.
int32_t CObjectVisual::Release(CActor& actor, int32_t)
{
    ClearTargetIfHeld(actor);
    SendEffectCommand(39, actor.GetId());
    CObjectActor* object = AsObjectActor(&actor);
    if (!object)
        return 0;
    ReleaseParts(*object, 0);
    StopStateEffect(actor);
    if (object->m_nCollisionRegistered && GetPlacedObjects().RemoveCollisionObject(object->GetId()))
        object->m_nCollisionRegistered = 0;
    m_nCreated = 0;
    return 1;
}

int32_t CObjectVisual::StartStateEffect(CActor& actor, uint16_t codeA, uint16_t codeB)
{
    CObjectActor* object = AsObjectActor(&actor);
    if (!object)
        return 0;
    // There is room for one handle per object, so a running effect must be stopped before its
    // handle is overwritten.
    StopStateEffect(actor);
    float record[5] = {static_cast<float>(codeA), static_cast<float>(codeB), actor.m_vPosition.x, actor.m_vPosition.y,
                       actor.m_vPosition.z};
    // The message is built here and not through SendEffectCommand, because the new effect's handle
    // comes back in its first parameter. The record is a local array passed by address, valid only
    // until this method returns.
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 50, 1, reinterpret_cast<TaskPayloadWord>(record),
                       reinterpret_cast<TaskPayloadWord>(record + 2), actor.m_nHeading);
    SendTaskMessage(msg);
    object->m_nStateEffectHandle = static_cast<int32_t>(msg.anParam[0]);
    GetActorWorld().OnStateEffect(actor.GetId(), true);
    return 1;
}

// Sub-id 50 serves both ways: a first word of 1 starts an effect, 0 stops the one whose handle
// follows. Handle 0 means none is running, so a second call does nothing.
int32_t CObjectVisual::StopStateEffect(CActor& actor)
{
    CObjectActor* object = AsObjectActor(&actor);
    if (!object || object->m_nStateEffectHandle == 0)
        return 0;
    SendEffectCommand(50, 0, object->m_nStateEffectHandle);
    object->m_nStateEffectHandle = 0;
    GetActorWorld().OnStateEffect(actor.GetId(), false);
    return 1;
}

// ---- kinds 13 to 15

int32_t CActorKind13_15Visual::Create(CActor& actor)
{
    CActorKind13_15* object = AsActorKind13_15(&actor);
    // An existing model gives 0 here, whereas the other two visuals return 1 for a repeated
    // Create.
    if (!object || m_pModel)
        return 0;
    SendActorTaskCommand(2, actor.GetId(), object->m_nModelKey, 1);
    m_pModel = g_ActorTask.FindActorModel(actor.GetId());
    if (!m_pModel)
        return 0;
    // Has to follow the lookup, since ApplyVariant sends nothing while m_pModel is null.
    ApplyVariant(actor, *object);
    if (IActionController* controller = object->GetActionController())
        m_pModel->GetMotionController().SetListener(controller->GetMotionListener());
    m_pModel->SetMotionModeEnabled(0);
    return 1;
}

int32_t CActorKind13_15Visual::Release(CActor& actor, int32_t fade)
{
    ClearTargetIfHeld(actor);
    SendEffectCommand(39, actor.GetId());
    CActorKind13_15* object = AsActorKind13_15(&actor);
    if (!object)
        return 0;
    if (m_pModel)
        m_pModel->GetMotionController().ClearListener();
    // The riders are cleared before the remove command, and also when there is no model.
    object->ClearRiders();
    if (m_pModel)
        SendActorTaskCommand(1, actor.GetId(), fade);
    m_pModel = nullptr;
    return 1;
}

int32_t CActorKind13_15Visual::SetOpacity(CActor& actor, int32_t percent)
{
    if (!m_pModel)
        return 0;
    SendActorTaskCommand(17, actor.GetId(), percent);
    return 1;
}

// Sends the slot and not the raw state, so state 5 arrives as 4.
int32_t CActorKind13_15Visual::ApplyState(CActor& actor, CObjectActor& object)
{
    SendActorTaskCommand(18, actor.GetId(), GetObjectStateSlot(object.m_nObjectState));
    return 1;
}

// Without a model this still reports success; Create applies the actor's current variant once the
// model exists.
int32_t CActorKind13_15Visual::ApplyVariant(CActor& actor, CObjectActor&)
{
    if (!m_pModel)
        return 1;
    SendActorTaskCommand(20, actor.GetId(), actor.m_nVariant);
    return 1;
}

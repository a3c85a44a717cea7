/*
 * Keeps the effects of actors as groups of instance handles in a map keyed by actor id. OnCommand
 * decodes a message into an add or remove call, which resolves the actor, chooses between
 * placement on its model and placement in the world, and stores the new handles in a looping or
 * timed group. Update then counts the groups down, restarts instances where that is pending and
 * releases what has run out. The instances belong to the effect-command task, so they are looked
 * up by handle again at each use, and one that is gone is skipped.
 */
#include "Client/Visual/Effects/ActorEffectTree.h"

#include <algorithm>
#include <cmath>

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Effects/ItemGlowTable.h"

namespace {

constexpr uint32_t kHitDefinition = 2081;
constexpr uint32_t kSoftHitDefinition = 2082;
constexpr int32_t kHitPointSet = 5;
constexpr float kPi = 3.14159265f;

// The definitions that light the actor's model instead of playing an engine effect (sorted).
constexpr int32_t kSpecialDefinitions[] = {2116, 2117, 3167, 3168, 3169, 3180};

// 1 when the definition is one of the special ones, else 0. They light the actor's model (the
// effect-command task's actor lights take them from command 32), so the tree plays nothing for them.
int StartSpecialEffect(int32_t definitionId)
{
    // The binary search needs the table in ascending order; an id entered out of order could be
    // missed, and AddLooping would then create an instance for it.
    return std::binary_search(std::begin(kSpecialDefinitions), std::end(kSpecialDefinitions), definitionId) ? 1 : 0;
}

// The group fills the upper 16 bits and the low half of the definition the lower 16: group 2 with
// definition 2121 (0x0849) gives 0x00020849. The mask keeps the sign bits of a negative definition
// out of the group's half. AddLooping and RemoveLooping must build the key alike to meet the same
// entry.
uint32_t LoopingKey(int32_t group, int32_t definitionId)
{
    return static_cast<uint32_t>(group) << 16 | (static_cast<uint32_t>(definitionId) & 0xFFFFu);
}

bool IsCharacterKind(int32_t kind)
{
    return kind >= 1 && kind <= 3;
}

} // namespace

CEffectCommandTask& CActorEffectTree::Task() const
{
    // The fallback is chosen at each call and not stored, so SetTask(nullptr) returns the tree to
    // the global task.
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IEffectActors& CActorEffectTree::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

// Kinds 3, 13 and 14 qualify whatever their id. For other kinds the id decides: non-negative ids
// pass, and negative ones pass when bits 29 and 28 are both clear. Bit 30 is not tested, so
// 0x80000005 and 0xC0000005 pass while 0x90000005 and 0xA0000005 are placed in the world.
bool CActorEffectTree::IsPlacedOnModel(const S_EFFECT_ACTOR& actor)
{
    if (actor.nKind == 3 || actor.nKind == 13 || actor.nKind == 14)
        return true;
    return actor.nId >= 0 || (static_cast<uint32_t>(actor.nId) & 0xB0000000u) == 0x80000000u;
}

int32_t CActorEffectTree::CategoryOf(int32_t actorId)
{
    // An own id of 0 means there is no own player to match, so an actor with id 0 gets category 3
    // and not 2.
    const int32_t own = Actors().OwnPlayerId();
    return own != 0 && actorId == own ? 2 : 3;
}

// Builds a rotation about the y axis with the translation in row 3. A heading of 45 stands for 90
// degrees and gives an angle of -pi/2, so s is -1 and c about 0: row 0 becomes (0, 0, 1) and row 2
// (-1, 0, 0). The position's w goes into m[3][3] unchanged.
S_MATRIX44 CActorEffectTree::WorldFrame(const S_EFFECT_ACTOR& actor)
{
    // The heading byte is signed, in 2-degree units.
    const float angle = -static_cast<float>(actor.nHeading) * kPi / 90.0f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    S_MATRIX44 m = {};
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[1][1] = 1.0f;
    m.m[2][0] = s;
    m.m[2][2] = c;
    m.m[3][0] = actor.vPosition.x;
    m.m[3][1] = actor.vPosition.y;
    m.m[3][2] = actor.vPosition.z;
    m.m[3][3] = actor.vPosition.w;
    return m;
}

// The answer tells whether the command belongs to this tree, not whether an effect was started: an
// unknown actor or a missing model still gives true.
bool CActorEffectTree::OnCommand(const S_TASK_MESSAGE& msg)
{
    const TaskPayloadWord* p = msg.anParam;
    const int32_t actor = static_cast<int32_t>(p[0]);
    switch (msg.nSubId) {
    case 26:
        LookUpItemGlow(actor);
        return true;
    case 27:
        AddHitEffect(actor, static_cast<int32_t>(p[1]));
        return true;
    case 28:
        AddTimed(actor, kHitDefinition, kHitPointSet, kTimedSeconds);
        return true;
    case 32:
        // Word 3 selects start or stop. A stop needs just the group and the definition, because
        // they make up the key; the point set and the seconds matter to a start alone.
        if (p[3] != 0)
            AddLooping(actor, static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]), static_cast<int32_t>(p[4]),
                       PayloadToFloat(p[5]));
        else
            RemoveLooping(actor, static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]));
        return true;
    case 33:
        AddTimed(actor, static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]), PayloadToFloat(p[3]));
        return true;
    case 46:
        AddTimed(actor, 22, 0, kTimedSeconds);
        return true;
    case 47:
        AddTimed(actor, 23, 0, kTimedSeconds);
        return true;
    default:
        return false;
    }
}

// The result is never null, since operator[] adds a default record for an unknown id. A std::map
// does not move its elements, so the pointer stays valid while other actors are added, until this
// entry is erased.
S_ACTOR_EFFECTS* CActorEffectTree::GetOrCreate(int32_t actorId)
{
    // A new record restarts its instances once they are first updated.
    return &m_Actors[actorId];
}

// Unlike GetOrCreate, a lookup here does not add a record.
const S_ACTOR_EFFECTS* CActorEffectTree::Find(int32_t actorId) const
{
    const auto it = m_Actors.find(actorId);
    return it == m_Actors.end() ? nullptr : &it->second;
}

void CActorEffectTree::ReleaseEffectHandles(std::vector<uint32_t>& handles, bool fade)
{
    CEffectCommandTask& task = Task();
    // Counts down with an unsigned index: the test sees i before the decrement, so three handles
    // are visited as 2, 1, 0 and an empty list is left at once. Clearing the list afterwards makes
    // a second release of the same group do nothing.
    for (size_t i = handles.size(); i-- > 0;) {
        if (fade)
            task.ReleaseEffect(handles[i]);
        else
            task.DestroyEffect(handles[i]);
    }
    handles.clear();
}

// Empties the record but leaves it in m_Actors with its flags; Update and Clear remove the map
// entry themselves.
void CActorEffectTree::ReleaseAll(S_ACTOR_EFFECTS& record)
{
    for (auto& entry : record.looping)
        ReleaseEffectHandles(entry.second.handles, false);
    record.looping.clear();
    for (S_EFFECT_GROUP& group : record.timed)
        ReleaseEffectHandles(group.handles, false);
    record.timed.clear();
}

std::vector<uint32_t> CActorEffectTree::PlaceEffectsOnModel(int32_t actorId, int32_t definitionId, int32_t pointSet)
{
    std::vector<uint32_t> handles;
    S_EFFECT_ACTOR_MODEL model;
    if (!Actors().FindModel(actorId, model))
        return handles;
    CEffectCommandTask& task = Task();
    const int32_t category = CategoryOf(actorId);
    // The handle is stored before the instance is looked up, so a failure releases it together
    // with those made for earlier points. The emptied list tells the caller that nothing was
    // placed, and the break in the loop below keeps later points from filling it again with a
    // partial set.
    const auto place = [&](int32_t bone, float x, float y, float z) {
        handles.push_back(task.CreateEffect(static_cast<uint32_t>(definitionId), category));
        CEffectInstance* instance = task.FindEffect(handles.back());
        if (!instance) {
            ReleaseEffectHandles(handles, false);
            return false;
        }
        instance->SetPosition(x, y, z, 1.0f);
        instance->m_nVisible = 0;
        instance->AttachToModel(model.target, bone);
        instance->SetEmitterUserValue(2, model.nModelObject);
        return true;
    };
    const CAttachmentPointMap::PointList& points = m_pPoints->GetPoints(actorId, pointSet);
    if (points.empty()) {
        // Only before the point map was loaded: one instance on the model's first bone.
        place(0, 0.0f, 0.0f, 0.0f);
        return handles;
    }
    for (const auto& point : points) {
        if (!place(point->nBone, point->fX, point->fY, point->fZ))
            break;
    }
    return handles;
}

// Needs no model, but works all or nothing like PlaceEffectsOnModel. The matrix is computed once
// here and Update does not renew it, so an instance stays where it was put until a repeated
// looping command places it again.
std::vector<uint32_t> CActorEffectTree::PlaceEffectsInWorld(const S_EFFECT_ACTOR& actor, int32_t definitionId,
                                                            int32_t pointSet)
{
    std::vector<uint32_t> handles;
    CEffectCommandTask& task = Task();
    const int32_t category = CategoryOf(actor.nId);
    const S_MATRIX44 frame = WorldFrame(actor);
    const auto place = [&](const S_MATRIX44& matrix) {
        handles.push_back(task.CreateEffect(static_cast<uint32_t>(definitionId), category));
        CEffectInstance* instance = task.FindEffect(handles.back());
        if (!instance) {
            ReleaseEffectHandles(handles, false);
            return false;
        }
        instance->SetWorldMatrix(matrix);
        instance->m_nVisible = 0;
        return true;
    };
    const CAttachmentPointMap::PointList& points = m_pPoints->GetPoints(actor.nId, pointSet);
    if (points.empty()) {
        place(frame);
        return handles;
    }
    for (const auto& point : points) {
        // Each instance keeps the actor's rotation and replaces just the translation row with the
        // transformed point. With heading 0, an actor at (10, 0, 5) and a point at (1, 2, 0), the
        // instance stands at (11, 2, 5).
        S_MATRIX44 matrix = frame;
        S_VECTOR4 p;
        Vec4Transform(&p, frame, {point->fX, point->fY, point->fZ, 1.0f});
        matrix.m[3][0] = p.x;
        matrix.m[3][1] = p.y;
        matrix.m[3][2] = p.z;
        matrix.m[3][3] = p.w;
        if (!place(matrix))
            break;
    }
    return handles;
}

// Reuses the instances of a running group for a repeated command. False means that the point set
// asks for another number of instances than the group holds, for example 3 points against 2
// handles, and the caller then drops the group. A missing model answers true, which leaves the
// group as it is.
bool CActorEffectTree::ReplaceEffectsOnModel(S_EFFECT_GROUP& group, int32_t actorId, int32_t pointSet)
{
    const CAttachmentPointMap::PointList& points = m_pPoints->GetPoints(actorId, pointSet);
    const size_t expected = points.empty() ? 1 : points.size();
    if (expected != group.handles.size())
        return false;
    S_EFFECT_ACTOR_MODEL model;
    if (!Actors().FindModel(actorId, model))
        return true;
    for (size_t i = 0; i < group.handles.size(); ++i) {
        CEffectInstance* instance = Task().FindEffect(group.handles[i]);
        if (!instance)
            continue;
        // Stands in for an empty point list and repeats the placement PlaceEffectsOnModel uses
        // then: bone 0 without an offset.
        const S_ATTACH_POINT zero = {0, 0.0f, 0.0f, 0.0f};
        const S_ATTACH_POINT& point = points.empty() ? zero : *points[i];
        instance->Restart();
        instance->SetPosition(point.fX, point.fY, point.fZ, 1.0f);
        instance->AttachToModel(model.target, point.nBone);
    }
    return true;
}

// Follows the same count rule as ReplaceEffectsOnModel. The frame is built from the actor as just
// looked up, so repeating the command also carries the instances to its present position and
// heading.
bool CActorEffectTree::ReplaceEffectsInWorld(S_EFFECT_GROUP& group, const S_EFFECT_ACTOR& actor, int32_t pointSet)
{
    const CAttachmentPointMap::PointList& points = m_pPoints->GetPoints(actor.nId, pointSet);
    const size_t expected = points.empty() ? 1 : points.size();
    if (expected != group.handles.size())
        return false;
    const S_MATRIX44 frame = WorldFrame(actor);
    for (size_t i = 0; i < group.handles.size(); ++i) {
        CEffectInstance* instance = Task().FindEffect(group.handles[i]);
        if (!instance)
            continue;
        S_MATRIX44 matrix = frame;
        if (!points.empty()) {
            S_VECTOR4 p;
            Vec4Transform(&p, frame, {points[i]->fX, points[i]->fY, points[i]->fZ, 1.0f});
            matrix.m[3][0] = p.x;
            matrix.m[3][1] = p.y;
            matrix.m[3][2] = p.z;
            matrix.m[3][3] = p.w;
        }
        instance->Restart();
        instance->SetWorldMatrix(matrix);
    }
    return true;
}

// Makes the glow for one or two hands from the table entry of the item in nEquipSlot0. The list
// comes back empty for an actor outside kinds 1 to 3, without a model or without a table entry.
std::vector<uint32_t> CActorEffectTree::CreateEquipmentGlow(int32_t actorId, int32_t definitionId)
{
    std::vector<uint32_t> handles;
    S_EFFECT_ACTOR actor;
    S_EFFECT_ACTOR_MODEL model;
    if (!Actors().FindActor(actorId, actor) || !IsCharacterKind(actor.nKind) || !Actors().FindModel(actor.nId, model))
        return handles;
    const S_ITEM_GLOW* glow = m_pGlows->Find(actor.nEquipSlot0);
    if (!glow)
        return handles;
    const bool typeTwo = model.nModelType == 2;
    const bool sexOne = actor.nSexCode == 1;
    // Model type 2 decides first, whatever the sex code is; otherwise sex code 1 has its own bones
    // and all other codes share the last pair. The left bone is the right one minus 2 in all three
    // cases, such as 43 and 41.
    const int32_t rightBone = typeTwo ? 43 : sexOne ? 38 : 40;
    const int32_t leftBone = typeTwo ? 41 : sexOne ? 36 : 38;
    const struct {
        uint32_t nOffset, nSize;
        int32_t nBone;
    } kHands[2] = {{glow->nRightOffset, glow->nRightSize, rightBone}, {glow->nLeftOffset, glow->nLeftSize, leftBone}};
    // A left size of 0 leaves the right hand alone. This relies on the right hand being the first
    // entry of kHands.
    const int count = glow->nLeftSize == 0 ? 1 : 2;
    CEffectCommandTask& task = Task();
    const int32_t category = CategoryOf(actor.nId);
    for (int i = 0; i < count; ++i) {
        handles.push_back(task.CreateEffect(static_cast<uint32_t>(definitionId), category));
        CEffectInstance* instance = task.FindEffect(handles.back());
        if (!instance) {
            ReleaseEffectHandles(handles, false);
            return handles;
        }
        instance->SetPosition(static_cast<float>(kHands[i].nOffset), 0.0f, 0.0f, 1.0f);
        instance->SetParam3(static_cast<float>(kHands[i].nSize));
        instance->m_nVisible = 0;
        instance->AttachToModel(model.target, kHands[i].nBone);
    }
    return handles;
}

std::vector<uint32_t> CActorEffectTree::CreateHeightScaledEffect(int32_t actorId)
{
    std::vector<uint32_t> handles;
    S_EFFECT_ACTOR_MODEL model;
    if (!Actors().FindModel(actorId, model))
        return handles;
    CEffectCommandTask& task = Task();
    handles.push_back(task.CreateEffect(kHeightScaledDefinition, CategoryOf(actorId)));
    CEffectInstance* instance = task.FindEffect(handles.back());
    if (!instance) {
        ReleaseEffectHandles(handles, false);
        return handles;
    }
    S_MATRIX44 scale;
    // Only the y axis is scaled, with a model height of 300 as 1: a model from y 0 to 150 gives
    // 0.5, one of 600 gives 2. The absolute value keeps the scale from turning negative if the two
    // bounds come in reverse order.
    MakeScaleMatrix(scale, 1.0f, std::fabs(model.fMaxY - model.fMinY) / 300.0f, 1.0f);
    instance->SetWorldMatrix(scale);
    instance->AttachToModel(model.target, 0);
    instance->m_nVisible = 0;
    return handles;
}

// The first command for a group and definition creates the instances; a repeated one finds them by
// key, extends their time and restarts them in place instead of stacking a second set.
void CActorEffectTree::AddLooping(int32_t actorId, int32_t group, int32_t definitionId, int32_t pointSet,
                                  float seconds)
{
    if (StartSpecialEffect(definitionId))
        return;
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor))
        return;
    const uint32_t key = LoopingKey(group, definitionId);
    // Records are filed under the id the actor lookup returns, which may differ from the one in
    // the command. RemoveLooping and RemoveActor resolve it the same way, so they reach the same
    // record.
    const int32_t id = actor.nId;
    if (IsPlacedOnModel(actor)) {
        S_EFFECT_ACTOR_MODEL model;
        if (!Actors().FindModel(id, model))
            return;
        S_ACTOR_EFFECTS* record = GetOrCreate(id);
        record->nOnModel = 1;
        const auto it = record->looping.find(key);
        if (it == record->looping.end()) {
            S_EFFECT_GROUP added;
            // The height-scaled effect ignores the point set, so its hand flags stay 0 and a
            // hidden hand item does not stop it.
            if (static_cast<uint32_t>(definitionId) == kHeightScaledDefinition) {
                added.handles = CreateHeightScaledEffect(id);
            } else {
                added.handles = PlaceEffectsOnModel(id, definitionId, pointSet);
                m_pPoints->GetHandUse(id, pointSet, added.nUsesLeftHand, added.nUsesRightHand);
            }
            // A failed creation is not stored, so the next command with this key tries again
            // instead of finding a group without instances.
            if (added.handles.empty())
                return;
            added.fTimeLeft = seconds;
            record->looping.emplace(key, std::move(added));
            return;
        }
        S_EFFECT_GROUP& existing = it->second;
        // A repeated command can lengthen the time but not shorten it: with 3 seconds left, a
        // command for 5 gives 5 and a command for 1 leaves 3.
        existing.fTimeLeft = std::max(existing.fTimeLeft, seconds);
        // Without a loaded model just the time is renewed. Update marks the record for a restart
        // when it meets the unloaded model, so the instances start again later.
        if (!model.nLoaded)
            return;
        // On a count mismatch the old group is destroyed and not rebuilt in this call; the next
        // command with the same key creates it with the new point set.
        if (!ReplaceEffectsOnModel(existing, id, pointSet)) {
            ReleaseEffectHandles(existing.handles, false);
            record->looping.erase(it);
        }
        return;
    }
    S_ACTOR_EFFECTS* record = GetOrCreate(id);
    record->nOnModel = 0;
    // Clears the restart that a new record has pending by default, so the next Update lets these
    // instances run on from their creation.
    record->nRestartPending = 0;
    const auto it = record->looping.find(key);
    if (it == record->looping.end()) {
        S_EFFECT_GROUP added;
        added.handles = PlaceEffectsInWorld(actor, definitionId, pointSet);
        m_pPoints->GetHandUse(id, pointSet, added.nUsesLeftHand, added.nUsesRightHand);
        if (added.handles.empty())
            return;
        added.fTimeLeft = seconds;
        record->looping.emplace(key, std::move(added));
        return;
    }
    S_EFFECT_GROUP& existing = it->second;
    existing.fTimeLeft = std::max(existing.fTimeLeft, seconds);
    if (!ReplaceEffectsInWorld(existing, actor, pointSet)) {
        ReleaseEffectHandles(existing.handles, false);
        record->looping.erase(it);
    }
}

void CActorEffectTree::RemoveLooping(int32_t actorId, int32_t group, int32_t definitionId)
{
    if (StartSpecialEffect(definitionId))
        return;
    S_EFFECT_ACTOR actor;
    // If the actor can no longer be found, the id from the command is used as it is, so an effect
    // can still be stopped after its actor has gone.
    const int32_t id = Actors().FindActor(actorId, actor) ? actor.nId : actorId;
    S_ACTOR_EFFECTS* record = GetOrCreate(id);
    const auto it = record->looping.find(LoopingKey(group, definitionId));
    if (it == record->looping.end())
        return;
    ReleaseEffectHandles(it->second.handles, true);
    record->looping.erase(it);
}

// Timed groups have no key: each successful call appends another group, so repeated hits overlap
// instead of renewing one another.
void CActorEffectTree::AddTimed(int32_t actorId, int32_t definitionId, int32_t pointSet, float seconds)
{
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor))
        return;
    const int32_t id = actor.nId;
    S_EFFECT_GROUP added;
    if (IsPlacedOnModel(actor)) {
        S_EFFECT_ACTOR_MODEL model;
        // An effect for a model that is not loaded or not in view is dropped, not kept for later.
        // AddLooping differs here, as it asks only that the model exists.
        if (!Actors().FindModel(id, model) || !model.nLoaded || !model.nInView)
            return;
        S_ACTOR_EFFECTS* record = GetOrCreate(id);
        record->nOnModel = 1;
        // The caller's seconds count for the glow point set alone; other point sets get
        // kTimedSeconds even when command 33 names another time.
        if (pointSet == kGlowPointSet) {
            added.handles = CreateEquipmentGlow(id, definitionId);
            added.fTimeLeft = seconds;
        } else {
            added.handles = PlaceEffectsOnModel(id, definitionId, pointSet);
            added.fTimeLeft = kTimedSeconds;
            m_pPoints->GetHandUse(id, pointSet, added.nUsesLeftHand, added.nUsesRightHand);
        }
        if (!added.handles.empty())
            record->timed.push_back(std::move(added));
        return;
    }
    S_ACTOR_EFFECTS* record = GetOrCreate(id);
    record->nOnModel = 0;
    // The glow sits on hand bones of a model, so an actor placed in the world gets none.
    if (pointSet == kGlowPointSet)
        return;
    added.handles = PlaceEffectsInWorld(actor, definitionId, pointSet);
    added.fTimeLeft = kTimedSeconds;
    m_pPoints->GetHandUse(id, pointSet, added.nUsesLeftHand, added.nUsesRightHand);
    if (!added.handles.empty())
        record->timed.push_back(std::move(added));
}

// The shake does not depend on the effect: it needs a model but not one that is loaded or in view,
// so it is requested even where AddTimed dropped the flash. An actor placed in the world gets the
// effect without a shake.
void CActorEffectTree::AddHitEffect(int32_t actorId, int32_t flag)
{
    AddTimed(actorId, flag != 0 ? kHitDefinition : kSoftHitDefinition, kHitPointSet, kTimedSeconds);
    S_EFFECT_ACTOR actor;
    S_EFFECT_ACTOR_MODEL model;
    if (Actors().FindActor(actorId, actor) && IsPlacedOnModel(actor) && Actors().FindModel(actor.nId, model))
        Actors().StartHitShake(actor.nId, 7.0f, 0, 0.35f, 0.025f);
}

void CActorEffectTree::LookUpItemGlow(int32_t actorId)
{
    S_EFFECT_ACTOR actor;
    S_EFFECT_ACTOR_MODEL model;
    if (!Actors().FindActor(actorId, actor) || !IsCharacterKind(actor.nKind) ||
        !Actors().FindModel(actor.nId, model) || !model.nLoaded || !model.nInView)
        return;
    const S_ITEM_GLOW* glow = m_pGlows->Find(actor.nEquipSlot0);
    if (!glow)
        return;
    // The lookup takes a free effect object and gives it back at once: nothing is shown.
    CEffectList& list = Task().GetEffectList();
    const int count = glow->nLeftSize != 0 ? 2 : 1;
    // Each object goes back before the next is taken, so the loop holds at most one at a time.
    // With the pool exhausted GetEffectObj gives null, which ReleaseEffectObj ignores.
    for (int i = 0; i < count; ++i)
        list.ReleaseEffectObj(list.GetEffectObj(0), 0);
}

// Drops the records without releasing their handles; Clear is the call that also destroys the
// instances.
void CActorEffectTree::Init()
{
    m_Actors.clear();
}

void CActorEffectTree::Clear()
{
    for (auto& entry : m_Actors)
        ReleaseAll(entry.second);
    m_Actors.clear();
}

// Destroys the actor's instances at once, without the fade that RemoveLooping asks for. The
// emptied record stays in the map.
void CActorEffectTree::RemoveActor(int32_t actorId)
{
    S_EFFECT_ACTOR actor;
    const int32_t id = Actors().FindActor(actorId, actor) ? actor.nId : actorId;
    ReleaseAll(*GetOrCreate(id));
}

// Each record first passes the model checks, which may remove it, count it down without drawing or
// leave it untouched; only then are its groups updated. Erasing goes through the iterator that
// erase returns, so the walk continues with the next entry.
void CActorEffectTree::Update(float dt)
{
    CEffectCommandTask& task = Task();
    for (auto it = m_Actors.begin(); it != m_Actors.end();) {
        S_ACTOR_EFFECTS& record = it->second;
        // Records placed in the world skip the model lookup, so both hands count as shown for
        // them.
        int32_t leftShown = 1;
        int32_t rightShown = 1;
        if (record.nOnModel) {
            S_EFFECT_ACTOR_MODEL model;
            if (!Actors().FindModel(it->first, model)) {
                ReleaseAll(record);
                it = m_Actors.erase(it);
                continue;
            }
            if (!model.nLoaded) {
                // Looping effects keep counting down; timed ones end. Every instance that is
                // left restarts once the model is back.
                record.nRestartPending = 1;
                for (auto g = record.looping.begin(); g != record.looping.end();) {
                    g->second.fTimeLeft -= dt;
                    if (g->second.fTimeLeft < 0.0f) {
                        ReleaseEffectHandles(g->second.handles, false);
                        g = record.looping.erase(g);
                    } else {
                        ++g;
                    }
                }
                for (S_EFFECT_GROUP& group : record.timed)
                    ReleaseEffectHandles(group.handles, false);
                record.timed.clear();
                ++it;
                continue;
            }
            // Out of view the whole record stands still: an effect with 4 seconds left still has 4
            // when the model comes back into view, and a pending restart stays pending.
            if (!model.nInView) {
                ++it;
                continue;
            }
            leftShown = model.nLeftHandShown;
            rightShown = model.nRightHandShown;
        }
        // Read once for the whole record, so that looping and timed groups both see the restart
        // before the flag is cleared at the end.
        const bool restart = record.nRestartPending != 0;
        for (auto g = record.looping.begin(); g != record.looping.end();) {
            S_EFFECT_GROUP& group = g->second;
            group.fTimeLeft -= dt;
            if (group.fTimeLeft < 0.0f || group.handles.empty()) {
                ReleaseEffectHandles(group.handles, true);
                g = record.looping.erase(g);
                continue;
            }
            // An effect that uses both hands is hidden as soon as either item is not shown. Its
            // time still runs; just the instance updates are left out.
            const bool hidden = (group.nUsesLeftHand && !leftShown) || (group.nUsesRightHand && !rightShown);
            for (uint32_t handle : group.handles) {
                CEffectInstance* instance = task.FindEffect(handle);
                if (!instance)
                    continue;
                if (restart)
                    instance->Restart();
                // Once an instance has finished, the group gets at most kFinishedSeconds more: 10
                // seconds left become 2, while 1.5 stay 1.5. Taking the minimum each frame lets
                // the countdown go on instead of setting it back to 2.
                if (!instance->IsAlive())
                    group.fTimeLeft = std::min(group.fTimeLeft, kFinishedSeconds);
                if (!hidden)
                    instance->Update(dt);
            }
            ++g;
        }
        for (auto g = record.timed.begin(); g != record.timed.end();) {
            g->fTimeLeft -= dt;
            // The test is strict, so a group that lands on exactly 0 lives until the next update.
            if (g->fTimeLeft < 0.0f) {
                ReleaseEffectHandles(g->handles, true);
                g = record.timed.erase(g);
                continue;
            }
            for (uint32_t handle : g->handles) {
                CEffectInstance* instance = task.FindEffect(handle);
                if (!instance)
                    continue;
                if (!instance->IsAlive())
                    g->fTimeLeft = std::min(g->fTimeLeft, kFinishedSeconds);
                if (restart)
                    instance->Restart();
                instance->Update(dt);
            }
            ++g;
        }
        // Reached only after both loops have run. The paths for an unloaded or unseen model
        // continue earlier, so a restart waits until the instances can be updated again.
        record.nRestartPending = 0;
        ++it;
    }
}

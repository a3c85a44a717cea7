/*
 * Drives a character's motions through a queue whose entries are indices into one static pool
 * shared by all controllers. A request is completed from the tail, checked against the interrupt
 * rules, then appended after its transition motions, and one-shot motions also get a return
 * motion. The head is what the model plays; its node index travels with it, and the end report
 * carrying that index drops the head and starts the next. The marker remembers the requested
 * motion among the transition and return motions around it. Idle variants and the revive fade run
 * on top of this and share m_fTimer.
 */
#include "Client/Actor/MobileActor/ActionController.h"

#include <algorithm>
#include <cstring>

#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Data/Formats/TaggedTable.h"

namespace {
constexpr int32_t kNoNode = CActionController::kNoNode;
// Motions of this group and above are followed by a return motion; those below it stay until
// replaced and may be remembered as the persistent motion.
constexpr int32_t kOneShotGroup = 74;

// The pool every controller takes its queue entries from; free entries are linked by nNext.
S_MOTION_NODE s_aPool[CActionController::kPoolSize];
int32_t s_nFree = kNoNode;
bool s_bPoolReady = false;

void PreparePool()
{
    if (s_bPoolReady)
        return;
    for (int32_t i = 0; i < CActionController::kPoolSize; ++i)
        s_aPool[i] = {0, 0, 0, i + 1 < CActionController::kPoolSize ? i + 1 : kNoNode};
    s_nFree = 0;
    s_bPoolReady = true;
}

// Returns kNoNode when the pool is used up, which other controllers' queues can cause as well.
int32_t TakeNode(int32_t group, int32_t id, int32_t mode)
{
    PreparePool();
    if (s_nFree == kNoNode)
        return kNoNode;
    const int32_t node = s_nFree;
    s_nFree = s_aPool[node].nNext;
    s_aPool[node] = {group, id, mode, kNoNode};
    return node;
}

// Overwrites nNext, so the caller must have read the link and unhooked the node first.
void GiveBack(int32_t node)
{
    s_aPool[node].nNext = s_nFree;
    s_nFree = node;
}

bool IsNode(int32_t node)
{
    return node >= 0 && node < CActionController::kPoolSize;
}

IActionMotionRules s_DefaultRules;
IActionMotionRules* s_pRules = nullptr;
} // namespace

// Looks up the motions that lead from one motion to another. No table, no row or a zero count
// gives false, which callers treat as a direct change.
bool IActionMotionRules::FindTransition(const int32_t from[3], const int32_t to[3], S_MOTION_TRANSITION& out) const
{
    const CTaggedTable& table = g_DataTableRegistry.GetMttTable();
    if (!table.IsLoaded())
        return false;
    const int32_t query[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
    const CTaggedTableLeaf* leaf = table.FindMtt(query);
    const uint8_t* element = leaf ? leaf->GetElement(0) : nullptr;
    // 64 bytes are 16 words: the count and five triples of group, id and mode. Triple 1, for
    // example, is words 4 to 6.
    if (!element || leaf->GetElementSize() < 64)
        return false;
    int32_t words[16];
    std::memcpy(words, element, sizeof(words));
    // The count comes from the file: the entry holds room for five motions only.
    out.nCount = std::max(0, std::min(words[0], 5));
    for (int32_t i = 0; i < out.nCount; ++i)
        for (int32_t k = 0; k < 3; ++k)
            out.aMotions[i][k] = words[1 + i * 3 + k];
    return out.nCount > 0;
}

bool IActionMotionRules::MayInterrupt(const int32_t* current, const int32_t* request) const
{
    // The rules come with the model data set; without it every motion may be cut off.
    const CGameTableSet* set = GetActorLookTables().GetTableSet();
    return !set || set->m_InterruptRules.MayInterrupt(current, request);
}

bool IActionMotionRules::IsPersistentMotion(int32_t group, int32_t id, int32_t mode) const
{
    return IsPersistentActionMotion(group, id, mode);
}

IActionMotionRules& GetActionMotionRules()
{
    return s_pRules ? *s_pRules : s_DefaultRules;
}

// The rules are borrowed, not owned, and must outlive their use. Null brings the default rules
// back; the returned pointer is null when the defaults were in force.
IActionMotionRules* SetActionMotionRules(IActionMotionRules* rules)
{
    IActionMotionRules* previous = s_pRules;
    s_pRules = rules;
    return previous;
}

int32_t DefaultMotionGroup(int32_t id)
{
    return id == 5 ? 38 : id == 6 ? 42 : 0;
}

CActionController::CActionController() : IMotionListener(IMotionListener::ON_END)
{
    PreparePool();
}

// The nodes belong to the shared pool, so a controller that kept them would shrink it for the
// others.
CActionController::~CActionController()
{
    ClearQueue();
}

int32_t CActionController::CountFreeNodes()
{
    PreparePool();
    int32_t n = 0;
    for (int32_t node = s_nFree; node != kNoNode; node = s_aPool[node].nNext)
        ++n;
    return n;
}

int32_t CActionController::CountQueued() const
{
    int32_t n = 0;
    for (int32_t node = m_nHead; node != kNoNode; node = s_aPool[node].nNext)
        ++n;
    return n;
}

bool CActionController::Matches(int32_t node, int32_t group, int32_t id, int32_t mode) const
{
    return node != kNoNode && s_aPool[node].nGroup == group && s_aPool[node].nId == id && s_aPool[node].nMode == mode;
}

// Keeps head and tail either both set or both kNoNode. When the pool is empty the queue is left as
// it was.
bool CActionController::AppendMotion(int32_t group, int32_t id, int32_t mode, int32_t& node)
{
    node = TakeNode(group, id, mode);
    if (node == kNoNode)
        return false;
    if (m_nTail == kNoNode)
        m_nHead = node;
    else
        s_aPool[m_nTail].nNext = node;
    m_nTail = node;
    return true;
}

// Having no transition counts as success. False means the pool ran out, and motions appended
// before that stay queued for the caller to clear.
bool CActionController::AppendTransition(const int32_t from[3], const int32_t to[3])
{
    S_MOTION_TRANSITION transition;
    if (!GetActionMotionRules().FindTransition(from, to, transition))
        return true;
    const int32_t count = std::max(0, std::min(transition.nCount, 5));
    for (int32_t i = 0; i < count; ++i) {
        int32_t node;
        if (!AppendMotion(transition.aMotions[i][0], transition.aMotions[i][1], transition.aMotions[i][2], node))
            return false;
    }
    return true;
}

// Group 0, id 0 and mode 2 each stand for the tail's value. With 42/6/1 at the tail, a request for
// 36/15/2 becomes 36/15/1; with an empty queue the values pass through unchanged.
void CActionController::ResolveDefaults(int32_t& group, int32_t& id, int32_t& mode) const
{
    if (m_nTail == kNoNode)
        return;
    const S_MOTION_NODE& tail = s_aPool[m_nTail];
    if (group == 0)
        group = tail.nGroup;
    if (id == 0)
        id = tail.nId;
    if (mode == 2)
        mode = tail.nMode;
}

int32_t CActionController::Play(int32_t group, int32_t id, int32_t mode, int32_t flags)
{
    return PlayCore(group, id, mode, flags);
}

// Returns 1 when the motion is queued or already there, 0 when it is refused or the pool runs out.
// Bit 0 of flags queues a motion even if it equals the marker or tail; bit 1 replaces just the
// tail and lets the playing head finish.
int32_t CActionController::PlayCore(int32_t group, int32_t id, int32_t mode, int32_t flags)
{
    ResolveDefaults(group, id, mode);
    if ((flags & 1) == 0 && (Matches(m_nMarker, group, id, mode) || Matches(m_nTail, group, id, mode)))
        return 1;
    const int32_t request[3] = {group, id, mode};
    // Transitions start from the last queued motion, or from the last one offered to the model
    // when the queue is empty. This is read before any node is removed below.
    int32_t from[3] = {m_anBase[0], m_anBase[1], m_anBase[2]};
    if (m_nTail != kNoNode) {
        from[0] = s_aPool[m_nTail].nGroup;
        from[1] = s_aPool[m_nTail].nId;
        from[2] = s_aPool[m_nTail].nMode;
    }
    // An empty queue has nothing playing to wait for: the request starts at once.
    bool startNow = m_nHead == kNoNode;
    bool keepMarker = false;
    if (m_nHead != kNoNode) {
        const S_MOTION_NODE& ref = s_aPool[ReferenceNode()];
        const int32_t current[3] = {ref.nGroup, ref.nId, ref.nMode};
        if (!GetActionMotionRules().MayInterrupt(current, request)) {
            // A refused request is still accepted when the marker is a one-shot motion and the
            // request is not: it then waits its turn instead of cutting in.
            if (m_nMarker == kNoNode || s_aPool[m_nMarker].nGroup < kOneShotGroup || group >= kOneShotGroup)
                return 0;
            // Queued behind the one-shot motion in place of its return motion.
            if (m_nTail != m_nMarker)
                RemoveNode(m_nTail);
            m_nState |= kBehindOneShot;
            keepMarker = true;
        } else {
            m_nState &= ~kBehindOneShot;
            if ((flags & 2) != 0 && m_nTail != m_nHead) {
                RemoveNode(m_nTail);
            } else {
                // The playing head cannot be taken out from under the model without losing its
                // end report, so a tail that is the head empties the queue as well.
                ClearQueue();
                startNow = true;
            }
        }
    }
    int32_t node = kNoNode;
    // Running out of nodes halfway would leave a transition without its target, so the whole queue
    // is dropped.
    if (!AppendTransition(from, request) || !AppendMotion(group, id, mode, node)) {
        ClearQueue();
        return 0;
    }
    // A request queued behind a one-shot leaves the marker on that one-shot.
    if (!keepMarker)
        m_nMarker = node;
    if (group < kOneShotGroup) {
        if (GetActionMotionRules().IsPersistentMotion(group, id, mode)) {
            m_nPersistentGroup = group;
            m_nPersistentId = id;
        }
    } else {
        // Picks what follows a one-shot: the default group of its own id if that id is not the
        // persistent one, else the persistent motion, else 42/6. With 36/15 persistent, one-shot
        // 320/6 returns to 42/6, while a one-shot with id 15, which has no default group, returns
        // to 36/15.
        int32_t ret[3] = {42, 6, mode};
        if (id != m_nPersistentId && DefaultMotionGroup(id) != 0) {
            ret[0] = DefaultMotionGroup(id);
            ret[1] = id;
        } else if (m_nPersistentGroup != 0 && m_nPersistentId != 0) {
            ret[0] = m_nPersistentGroup;
            ret[1] = m_nPersistentId;
        }
        int32_t back;
        if (!AppendTransition(request, ret) || !AppendMotion(ret[0], ret[1], ret[2], back)) {
            ClearQueue();
            return 0;
        }
    }
    // Otherwise the head is still playing and OnMotionEnd reaches the new nodes in turn.
    if (startNow) {
        m_nState &= ~kStartPending;
        StartHead();
    }
    return 1;
}

CCharacter* CActionController::GetCharacterOwner() const
{
    return m_pOwner ? AsCharacter(m_pOwner) : nullptr;
}

CActorModel* CActionController::GetModel() const
{
    return m_pOwner ? m_pOwner->GetModel() : nullptr;
}

bool CActionController::IsRidingCarrier() const
{
    const CMobileActor* mobile = m_pOwner ? AsActorKinds1To17(m_pOwner) : nullptr;
    return mobile && mobile->m_nCarrierId != 0 && IsActorKind13_15Id(mobile->m_nCarrierId);
}

// Gives 1 for posture 3, else 0. Without a character it returns 0 and leaves out untouched, so
// callers set it beforehand.
int32_t CActionController::GetRestingFlag(int32_t& out) const
{
    const CCharacter* character = GetCharacterOwner();
    if (!character)
        return 0;
    out = character->GetPosture() == 3 ? 1 : 0;
    return 1;
}

// The queue must not be empty. Marker and tail are cleared if they name the node, because its pool
// slot may next go to another controller.
void CActionController::DropHead()
{
    const int32_t node = m_nHead;
    m_nHead = s_aPool[node].nNext;
    if (m_nMarker == node)
        m_nMarker = kNoNode;
    if (m_nTail == node)
        m_nTail = kNoNode;
    GiveBack(node);
}

// Offers the head to the model, moving on until a motion is accepted. Without a model the start is
// only noted, and RetryPending repeats it later.
void CActionController::StartHead()
{
    CActorModel* model = GetModel();
    if (!model) {
        m_nState |= kStartPending;
        return;
    }
    // The queued modes were chosen under an earlier stance, so all are rewritten to the current
    // one before anything plays.
    if ((m_nState & kStanceStale) != 0 && GetCharacterOwner()) {
        int32_t resting = 0;
        GetRestingFlag(resting);
        for (int32_t node = m_nHead; node != kNoNode; node = s_aPool[node].nNext)
            s_aPool[node].nMode = resting;
        m_nState &= ~kStanceStale;
    }
    while (m_nHead != kNoNode) {
        const S_MOTION_NODE& head = s_aPool[m_nHead];
        m_anBase[0] = head.nGroup;
        m_anBase[1] = head.nId;
        m_anBase[2] = head.nMode;
        if (model->PlayActionMotion(head.nGroup, head.nId, head.nMode, m_nHead))
            return;
        // The model lacks this motion: the next one is offered instead.
        DropHead();
    }
    // Nothing queued could be played. This fallback carries no node, so OnMotionEnd ignores its
    // end.
    model->PlayActionMotion(42, 6, 0, kNoNode);
}

void CActionController::OnMotionEnd(int32_t user)
{
    // A report for anything but the current head is out of date. The kNoNode test is needed
    // because an empty queue has that same value as its head, and DropHead would then index the
    // pool with it.
    if (user == kNoNode || user != m_nHead)
        return;
    DropHead();
    if (m_nHead != kNoNode)
        StartHead();
    else
        PlayIdle();
}

// Selectors are 0 reference, 1 head, 2 marker and 3 tail. The getters below handle 4, the last
// motion offered to the model, themselves, and return 0 where there is no node.
int32_t CActionController::NodeFor(int32_t which) const
{
    switch (which) {
    case 0: return ReferenceNode();
    case 1: return m_nHead;
    case 2: return m_nMarker;
    case 3: return m_nTail;
    default: return kNoNode;
    }
}

int32_t CActionController::GetGroup(int32_t which) const
{
    if (which == 4)
        return m_anBase[0];
    const int32_t node = NodeFor(which);
    return node == kNoNode ? 0 : s_aPool[node].nGroup;
}

int32_t CActionController::GetId(int32_t which) const
{
    if (which == 4)
        return m_anBase[1];
    const int32_t node = NodeFor(which);
    return node == kNoNode ? 0 : s_aPool[node].nId;
}

int32_t CActionController::GetMode(int32_t which) const
{
    if (which == 4)
        return m_anBase[2];
    const int32_t node = NodeFor(which);
    return node == kNoNode ? 0 : s_aPool[node].nMode;
}

// Returns the nodes but does not stop the model or change m_anBase, so the next request still
// finds its transition from the last motion.
void CActionController::ClearQueue()
{
    while (m_nHead != kNoNode) {
        const int32_t next = s_aPool[m_nHead].nNext;
        GiveBack(m_nHead);
        m_nHead = next;
    }
    m_nMarker = kNoNode;
    m_nTail = kNoNode;
}

// Walks from the head because the links run one way; a node that is not in this queue gives false.
// Removing the tail moves it to its predecessor, and removing the head does not start the next
// motion.
bool CActionController::RemoveNode(int32_t node)
{
    if (!IsNode(node))
        return false;
    int32_t previous = kNoNode;
    for (int32_t at = m_nHead; at != kNoNode; previous = at, at = s_aPool[at].nNext) {
        if (at != node)
            continue;
        const int32_t next = s_aPool[at].nNext;
        if (previous == kNoNode)
            m_nHead = next;
        else
            s_aPool[previous].nNext = next;
        if (m_nMarker == node)
            m_nMarker = kNoNode;
        if (m_nTail == node)
            m_nTail = previous;
        GiveBack(node);
        return true;
    }
    return false;
}

// Empties the queue and rebuilds it from the character's state word.
void CActionController::Reset()
{
    ClearQueue();
    m_nPersistentGroup = 0;
    m_nPersistentId = 0;
    m_anBase[0] = 0;
    m_anBase[1] = 0;
    m_anBase[2] = 2;
    // Also ends idle variants and a running fade; with either flag left set, Rest below could
    // return without queueing anything.
    m_nState = 0;
    const CCharacter* character = GetCharacterOwner();
    if (!character)
        return;
    // The stance the state word describes.
    const uint32_t w = character->m_nStateWord;
    int32_t group;
    int32_t id;
    if (w & 0x4000000u) {
        group = 38;
        id = 5;
    } else if (w & 0x20000000u) {
        group = 40;
        id = 6;
    } else if (w & 0x2000000u) {
        group = 36;
        id = 15;
    } else if (w & 0x430000u) {
        group = 5;
        id = 14;
    } else if (w & 0x100000u) {
        group = 4;
        id = 13;
    } else {
        // With none of the flags set, the low byte is the group and bits 10 to 12 the id: 0x182A
        // gives group 42, id 6.
        group = static_cast<int32_t>(w & 0xFFu);
        id = static_cast<int32_t>((w >> 10) & 7u);
    }
    // Checked last because it overrides whatever was chosen above.
    if ((w & 0x300u) == 0x100u) {
        group = 49;
        id = 7;
    }
    if (group == 0)
        group = DefaultMotionGroup(id);
    // The plain idle goes through Rest, which also sets up the idle variants.
    if (group == 42 && id == 6) {
        Rest(2, 0);
        return;
    }
    if (group == 0 || id == 0)
        return;
    int32_t resting = 0;
    GetRestingFlag(resting);
    Play(group, id, resting, 1);
}

void CActionController::OnStateChange(uint32_t oldWord, uint32_t newWord)
{
    constexpr uint32_t kSeated = 0x2000000u;
    if ((newWord & kSeated) && !(oldWord & kSeated))
        Play(36, 15, 2, 0);
    // Holds the stance bits that were set and no longer are. Leaving one returns to rest, unless
    // bits 8 and 9 of the new word read 1, the case for which Reset picks 49/7.
    const uint32_t left = oldWord & ~newWord & (kSeated | 0x4000000u | 0x20000000u);
    if (left != 0 && (newWord & 0x300u) != 0x100u)
        Rest(2, 0);
}

void CActionController::PlayRest(int32_t mode, int32_t flag)
{
    Rest(mode, flag);
}

namespace {
struct S_IDLE_VARIANT {
    int32_t nGroup;
    int32_t nId;
    float fWeight;
};
// One base motion and the variants that may interrupt it. A wait is a fixed part plus a random
// share of the extra; the first pair applies on entering the row, the second after a variant has
// played.
struct S_IDLE_ROW {
    int32_t nGroup;
    int32_t nId;
    float fFirstWait;
    float fFirstExtra;
    float fWait;
    float fExtra;
    int32_t nCount;
    S_IDLE_VARIANT aVariants[5];
};
// Row 0 for look source 0, row 1 for look sources 2 and 3.
const S_IDLE_ROW s_aIdleRows[2] = {
    {42, 6, 20.0f, 9.0f, 20.0f, 9.0f, 5, {{320, 6, 0.2f}, {321, 6, 0.2f}, {322, 6, 0.2f}, {323, 6, 0.2f}, {324, 6, 0.2f}}},
    {42, 6, 0.0f, 0.0f, 20.0f, 9.0f, 5, {{320, 6, 0.2f}, {321, 6, 0.2f}, {322, 6, 0.2f}, {323, 6, 0.2f}, {324, 6, 0.2f}}},
};
constexpr uint32_t kIdleRowCount = 2;

// Uniform from 0 to extra inclusive. The mask keeps 15 bits whatever RAND_MAX is: 16384 with an
// extra of 9 gives about 4.5.
float RandomShare(float extra)
{
    return static_cast<float>(std::rand() & 0x7FFF) * extra / 32767.0f;
}
} // namespace

// Returns the character to its resting motion and arms the idle variants where they apply. Mode 2
// means the reference node's mode, or the posture when that gives none.
int32_t CActionController::Rest(int32_t mode, int32_t flag)
{
    if (mode == 2) {
        const int32_t ref = ReferenceNode();
        mode = ref != kNoNode ? s_aPool[ref].nMode : 2;
        if (mode == 2) {
            mode = 0;
            GetRestingFlag(mode);
        }
    }
    // UpdateFade picks the motion during the fade and calls Rest itself at the end.
    if (m_nState & kReviving)
        return 1;
    if (IsRidingCarrier())
        return Play(44, 6, mode, flag);
    // Mode 1 rests without variants, as does a look source that has no row.
    if (mode == 1)
        return Play(42, 6, 1, flag);
    if (m_nState & kIdleVariants)
        return 1;
    const CCharacter* character = GetCharacterOwner();
    if (!character)
        return 0;
    const int32_t look = character->GetEffectiveLookSource();
    const int32_t row = look == 0 ? 0 : (look == 2 || look == 3) ? 1 : -1;
    if (row < 0 || s_aIdleRows[row].nGroup != 42 || s_aIdleRows[row].nId != 6)
        return Play(42, 6, 0, flag);
    m_nState |= kIdleVariants;
    m_nRow = static_cast<uint32_t>(row);
    m_nRowCount = 1;
    // Row 0 waits 20 to 29 before its first variant; row 1 starts at 0, so its first variant is
    // due at the next idle update.
    m_fTimer = s_aIdleRows[row].fFirstWait + RandomShare(s_aIdleRows[row].fFirstExtra);
    return PlayCore(42, 6, 0, flag);
}

void CActionController::UpdateIdleVariants(float dt)
{
    const S_IDLE_ROW& row = s_aIdleRows[m_nRow < kIdleRowCount ? m_nRow : 0];
    if (m_nState & kVariantPlaying) {
        // The variant and its transitions are over once a single node, the return motion, or none
        // is left. Only then does the next wait begin.
        if (m_nHead == m_nTail) {
            m_nState &= ~kVariantPlaying;
            m_fTimer = row.fWait + RandomShare(row.fExtra);
        }
        return;
    }
    m_fTimer -= dt;
    if (m_fTimer > 0.0f)
        return;
    if (!GetCharacterOwner())
        return;
    CActorModel* model = GetModel();
    if (!model) {
        // Rest does nothing while kIdleVariants is set, so the flag is cleared first to let it
        // start over with a fresh timer.
        m_nState &= ~(kIdleVariants | kVariantPlaying);
        Rest(2, 0);
        return;
    }
    int32_t mode = m_nTail != kNoNode ? s_aPool[m_nTail].nMode : 2;
    if (mode == 2) {
        mode = 0;
        GetRestingFlag(mode);
    }
    bool counts[5] = {};
    const int32_t n = std::max(0, std::min(row.nCount, 5));
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        // Only variants the model has take part, and their weights alone make up the sum, so
        // missing ones do not skew the draw.
        counts[i] = model->FindMotion(row.aVariants[i].nGroup, row.aVariants[i].nId, mode);
        if (counts[i])
            sum += row.aVariants[i].fWeight;
    }
    // Draws from 0 to the sum and takes the first variant whose running weight reaches it. With
    // three of weight 0.2 available and r = 0.3, the totals 0.2 and 0.4 select the second.
    const float r = static_cast<float>(std::rand() & 0x7FFF) * sum / 32767.0f;
    const S_IDLE_VARIANT* chosen = nullptr;
    float running = 0.0f;
    for (int32_t i = 0; i < n && !chosen; ++i) {
        if (!counts[i])
            continue;
        running += row.aVariants[i].fWeight;
        if (running >= r)
            chosen = &row.aVariants[i];
    }
    if (!chosen || chosen->nGroup == 0) {
        m_nState &= ~(kIdleVariants | kVariantPlaying);
        Rest(2, 0);
        return;
    }
    // Mode 2 takes over the tail's mode. The variant groups lie above kOneShotGroup, so PlayCore
    // adds the return motion that the check at the top waits for.
    PlayCore(chosen->nGroup, chosen->nId, 2, 0);
    // A variant that is itself a row's base motion would switch to that row; with both rows based
    // on 42/6, none of the listed variants does.
    for (uint32_t i = 0; i < kIdleRowCount; ++i) {
        if (s_aIdleRows[i].nGroup == chosen->nGroup && s_aIdleRows[i].nId == chosen->nId) {
            m_nRow = i;
            m_fTimer = s_aIdleRows[i].fFirstWait + RandomShare(s_aIdleRows[i].fFirstExtra);
            return;
        }
    }
    m_nState |= kVariantPlaying;
}

// Begins phase 0, the fade out. The timer is the one the idle variants use, so their remaining
// wait is lost.
int32_t CActionController::StartFade()
{
    m_nState |= kReviving;
    SetFadePhase(0);
    m_fTimer = kFadeOutTime;
    return 1;
}

// Breaks the fade off by setting only the target opacity, where UpdateFade sets the current value
// too.
void CActionController::EndFade()
{
    CActorModel* model = GetCharacterOwner() ? GetModel() : nullptr;
    if (model)
        model->m_fTargetOpacity = 1.0f;
    m_nState &= ~kReviving;
}

// Phase 0 lowers the opacity to 0, switches to the resting motion while the character is
// invisible, and phase 1 raises it again.
void CActionController::UpdateFade(float dt)
{
    m_fTimer -= dt;
    const CCharacter* character = GetCharacterOwner();
    CActorModel* model = character ? GetModel() : nullptr;
    if (GetFadePhase() == 0) {
        if (m_fTimer > 0.0f) {
            if (model)
                model->m_fOpacity = model->m_fTargetOpacity = m_fTimer / kFadeOutTime;
            return;
        }
        if (model)
            model->m_fOpacity = model->m_fTargetOpacity = 0.0f;
        int32_t resting = 0;
        GetRestingFlag(resting);
        // Calls PlayCore directly because Rest returns early while kReviving is set; flag 1 queues
        // the motion even if it is already there.
        PlayCore(42, 6, resting, 1);
        SetFadePhase(1);
        m_fTimer = kFadeInTime;
        return;
    }
    // Fading in toward the character's own opacity: scaling the model's opacity of the last
    // frame would keep a character that has just faded to 0 invisible for good.
    const float full = character ? character->GetVisualAlpha() / 100.0f : 1.0f;
    if (m_fTimer > 0.0f) {
        if (model)
            model->m_fOpacity = model->m_fTargetOpacity = (kFadeInTime - m_fTimer) / kFadeInTime * full;
        return;
    }
    if (model)
        model->m_fOpacity = model->m_fTargetOpacity = full;
    // Must come before Rest, which would otherwise do nothing.
    m_nState &= ~kReviving;
    Rest(2, 0);
}

void CActionController::RetryPending()
{
    if ((m_nState & kStartPending) && GetModel()) {
        // Cleared first, since StartHead sets it again if it finds no model.
        m_nState &= ~kStartPending;
        StartHead();
    }
}

// Advances no timers; the idle wait and the fade count down in their own update methods.
void CActionController::Update(float /*dt*/)
{
    RetryPending();
}

// The actor model's motions: the eight-key query into the motion table, the start of a motion
// and what it changes on the model (placement and tilt, the weapon in the hand, the look's link
// keys, the hand slots), the weapon window, and the idle gestures of player characters.
#include "Client/Actor/Models/ActorModel.h"

#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/Models/MotionLayer.h"
#include "Client/Data/GameTableSet.h"

#include <cstdlib>
#include <cstring>

namespace {
// In bytes, which makes 52 words of four: four leading words and three tables of 16 key times.
constexpr uint32_t kMotionEntrySize = 208;
// Added to the 16-bit id of a table entry to form a file id: 0x06B4 becomes 0x010306B4.
constexpr int32_t kMotionFileBase = 0x01030000;

// The shared entry of a model without a motion: words 0..3 zero, the three tables of 16 key
// times (words 4..51) all -1 (no key).
const uint8_t* DefaultEntry()
{
    // Static, so the pointer handed out stays valid for the whole run and can be shared by models.
    static uint8_t s_Entry[kMotionEntrySize];
    static bool s_bBuilt = false;
    if (!s_bBuilt) {
        std::memset(s_Entry, 0, sizeof(s_Entry));
        const float none = -1.0f;
        for (int w = 4; w < 52; ++w)
            std::memcpy(s_Entry + 4 * w, &none, 4);
        s_bBuilt = true;
    }
    return s_Entry;
}

// Takes a word index, not a byte offset. The copy avoids reading a float through a byte pointer
// that may not be aligned.
float EntryFloat(const uint8_t* entry, int word)
{
    float f;
    std::memcpy(&f, entry + 4 * word, 4);
    return f;
}

int32_t EntryWord(const uint8_t* entry, int word)
{
    int32_t v;
    std::memcpy(&v, entry + 4 * word, 4);
    return v;
}

int32_t DefaultRandom(int32_t n)
{
    // A range of 0 or less gives 0, since the modulo would divide by zero.
    return n > 0 ? std::rand() % n : 0;
}

// Per-node weights of the idle gestures, in the layers' form (a count, then one float per
// node): node 12 0.5, node 16 0.75, nodes 23..32 1.0 on 62-node skeletons, two lower on 60.
struct S_GESTURE_MASK {
    int32_t nCount;
    float afWeights[62];
};

const int32_t* GestureMask(int32_t nodes)
{
    static S_GESTURE_MASK s_Masks[2];
    static bool s_bBuilt = false;
    if (!s_bBuilt) {
        for (int m = 0; m < 2; ++m) {
            // On 60-node skeletons the same weights land on nodes 10, 14 and 21 to 30.
            const int32_t shift = m == 0 ? 0 : 2;
            S_GESTURE_MASK& mask = s_Masks[m];
            mask.nCount = m == 0 ? 62 : 60;
            for (float& w : mask.afWeights)
                w = 0.0f;
            mask.afWeights[12 - shift] = 0.5f;
            mask.afWeights[16 - shift] = 0.75f;
            for (int32_t i = 23 - shift; i <= 32 - shift; ++i)
                mask.afWeights[i] = 1.0f;
        }
        s_bBuilt = true;
    }
    // Any count other than 62 selects the 60-node mask, so callers check the count first. The
    // masks are static and outlive the layers that use them.
    return reinterpret_cast<const int32_t*>(&s_Masks[nodes == 62 ? 0 : 1]);
}
} // namespace

// Builds the eight keys from look, request and body type and searches the motion table. The query
// copied to queryOut is the last one tried, so after the fallback its body type is 0.
const CTaggedTableLeaf* CActorModel::FindMotionSet(const S_MOTION_STATE& request, S_MOTION_QUERY* queryOut) const
{
    S_MOTION_QUERY query = {};
    if (m_pLook) {
        query.nModelType = m_pLook->GetModelType();
        query.nGender = m_pLook->GetGenderIndex();
        // Looks of type 0 share their motions across templates, so the template key is left at 0.
        query.nTemplate = query.nModelType == 0 ? 0 : m_pLook->GetTemplate();
        query.nStance = m_pLook->GetStance();
    }
    query.nAction = request.nGroup;
    query.nVariant = request.nId;
    // These groups fix the weapon key themselves, whatever variant was requested.
    if (request.nGroup == 49 || request.nGroup == 289)
        query.nWeaponFlag = 1;
    else if (request.nGroup == 54 || request.nGroup == 55)
        query.nWeaponFlag = 0;
    else
        query.nWeaponFlag = request.nVariant;
    query.nBodyType = m_nBodyType;
    const CGameTableSet* set = GetActorLookTables().GetTableSet();
    const CTaggedTableLeaf* found = nullptr;
    if (set) {
        // The search receives the address of the first key and reads all eight from there, so the
        // keys must stay together and in table order.
        found = set->m_Cmt.Find8Keys(&query.nModelType);
        if (!found) {
            // A body type without motions of its own falls back to those of body type 0.
            query.nBodyType = 0;
            found = set->m_Cmt.Find8Keys(&query.nModelType);
        }
    }
    if (queryOut)
        *queryOut = query;
    // An empty leaf counts as not found, because PlayMotion takes element 0 without a further
    // test.
    return found && found->GetElementCount() > 0 ? found : nullptr;
}

bool CActorModel::FindMotion(int32_t group, int32_t id, int32_t mode) const
{
    S_MOTION_STATE request;
    request.nGroup = group;
    request.nId = id;
    request.nVariant = mode;
    return FindMotionSet(request, nullptr) != nullptr;
}

int32_t CActorModel::PlayActionMotion(int32_t group, int32_t id, int32_t mode, int32_t user)
{
    S_MOTION_STATE request;
    request.nGroup = group;
    request.nId = id;
    request.nVariant = mode;
    // A model without an engine model plays nothing, but a motion its tables know still counts
    // as taken, so that the actor's queue moves on as with a body.
    const int32_t result = PlayMotion(request, 1, user);
    // Result 1 means there is no engine model; it passes only if the table knows the motion.
    // Refused motions leave m_anMotionInfo as it was.
    if (result != 0 && !(result == 1 && FindMotion(group, id, mode)))
        return 0;
    m_anMotionInfo[0] = group;
    m_anMotionInfo[1] = id;
    m_anMotionInfo[2] = mode;
    return 1;
}

// Derives tilt flags and placement mode from the motion entry and its group. The mode decides in
// Place whether the ground is fitted, and the flags are passed on to SetTransform.
void CActorModel::TakePlacementFromMotion(const uint8_t* entry, int32_t action, int32_t variant)
{
    if (m_nModelKind == 9) {
        m_nPlacementMode = 0;
        m_anTiltFlags[0] = m_anTiltFlags[1] = 1;
        return;
    }
    // Bit 0 of the byte is the first flag and bit 1 the second, so 2 sets only the second. Values
    // above 3 keep the flags of the previous motion.
    switch (entry[4]) {
    case 0: m_anTiltFlags[0] = 0; m_anTiltFlags[1] = 0; break;
    case 1: m_anTiltFlags[0] = 1; m_anTiltFlags[1] = 0; break;
    case 2: m_anTiltFlags[0] = 0; m_anTiltFlags[1] = 1; break;
    case 3: m_anTiltFlags[0] = 1; m_anTiltFlags[1] = 1; break;
    default: break;
    }
    const bool tilted = m_anTiltFlags[0] != 0 || m_anTiltFlags[1] != 0;
    const bool fallAction = action == 49 || action == 288 || action == 289;
    if (m_pLook && m_pLook->GetModelType() == 3) {
        if (fallAction || action == 282 || action == 4) {
            m_nPlacementMode = 2;
            m_anTiltFlags[0] = m_anTiltFlags[1] = 1;
        } else {
            m_nPlacementMode = tilted ? 2 : 0;
        }
    } else if (fallAction && variant != 13) {
        m_nPlacementMode = 1;
        m_anTiltFlags[0] = m_anTiltFlags[1] = 1;
    } else if (action == 282 || action == 4 || fallAction) {
        m_nPlacementMode = 2;
        m_anTiltFlags[0] = m_anTiltFlags[1] = 1;
    } else {
        m_nPlacementMode = tilted ? 2 : 0;
    }
    // A zero here overrides the mode chosen above and switches the ground fit off; the tilt flags
    // stay as set.
    if (m_nKeepPlacement == 0)
        m_nPlacementMode = 0;
}

// Looks the motion up, starts it and only then changes the model to match. Returns 0 on success, 1
// without an engine model, 2 if the table has no such motion and 5 if the controller refuses it.
int32_t CActorModel::PlayMotion(const S_MOTION_STATE& request, int32_t blend, int32_t user)
{
    int32_t result = 0;
    S_MOTION_QUERY query = {};
    const CTaggedTableLeaf* set = nullptr;
    if (!m_Body.HasModel()) {
        result = 1;
    } else if (!(set = FindMotionSet(request, &query))) {
        result = 2;
    } else {
        const uint8_t* entry = set->GetElement(0);
        uint16_t motionId;
        std::memcpy(&motionId, entry, 2);
        // Groups up to 73 loop, the same limit that IsWeaponOut uses.
        const int32_t loop = request.nGroup < 74 ? 1 : 0;
        // Far models switch without blending. Nothing on the model has been changed yet, so a
        // refusal leaves no half-applied placement.
        if (!m_Motion.Play(kMotionFileBase + motionId, m_nFar ? 0 : blend, loop, user, 0, nullptr)) {
            result = 5;
        } else {
            m_CurrentMotion = request;
            m_pMotionEntry = entry;
            if (m_nMotionDrivesPlacement)
                TakePlacementFromMotion(entry, request.nGroup, request.nId);
            if (m_pLook) {
                // Hidden at the start of a motion; UpdateParts shows it again once IsWeaponOut
                // reports the weapon window.
                if (m_nModelKind != 9)
                    m_pLook->SetWeaponShown(0);
                m_pLook->OnMotion(m_CurrentMotion, query, entry);
            }
            for (int i = 0; i < 4; ++i)
                m_HandSlots.anMotionWords[i] = EntryWord(entry, 36 + i);
            // The footsteps fall at the entry's key times (words 4 to 19).
            float keys[CModelBehaviour::kKeyTimes];
            std::memcpy(keys, entry + 16, sizeof(keys));
            m_Behaviour.SetKeyTimes(keys, CModelBehaviour::kKeyTimes);
        }
    }
    // Runs whatever the result was, so a failed request still arms or stops the idle gestures.
    if (m_pLook && m_pLook->GetModelType() == 0) {
        if (request.nId == 8) {
            // Repeating the idle motion keeps the running countdown. The first wait is between 0
            // and 4.999 seconds.
            if (!m_nIdleGesturesOn) {
                int32_t (*random)(int32_t) = m_pfnRandom ? m_pfnRandom : DefaultRandom;
                m_fIdleCountdown = static_cast<float>(random(5000)) / 1000.0f;
                m_afIdleInterval[0] = 3.0f;
                m_afIdleInterval[1] = 8.0f;
                m_nIdleGesturesOn = 1;
            }
        } else {
            // The layer may already have ended by itself, so it is faded out only if the
            // controller still has it.
            if (m_pIdleGesture && m_Motion.HasLayer(m_pIdleGesture))
                m_Motion.FadeOutLayer(m_pIdleGesture);
            m_pIdleGesture = nullptr;
            m_nIdleGesturesOn = 0;
            m_afIdleInterval[0] = m_afIdleInterval[1] = 0.0f;
        }
    }
    // After a failure no motion counts as current, not even the previous one, and GetMotionEntry
    // returns the shared default entry.
    if (result != 0) {
        m_CurrentMotion.Reset();
        m_pMotionEntry = nullptr;
    }
    return result;
}

int32_t CActorModel::ReplayMotion()
{
    const S_MOTION_STATE& m = m_CurrentMotion;
    // Motions with this flag bit are not started again, and 1 is returned without calling
    // PlayMotion.
    if (GetActorLookTables().GetMotionFlags(m.nGroup, m.nId, m.nVariant) & 2)
        return 1;
    // A copy is passed because PlayMotion takes the request by reference and writes or resets
    // m_CurrentMotion itself.
    const S_MOTION_STATE request = m_CurrentMotion;
    return PlayMotion(request, 1);
}

const uint8_t* CActorModel::GetMotionEntry() const
{
    return m_pMotionEntry ? m_pMotionEntry : DefaultEntry();
}

// Decides whether the weapon is in the hand at this moment. Word 3 of the entry is the start time,
// and a value of 0 or less means the motion never shows it. Looping groups show it throughout;
// others only from word 3 up to, but not including, word 20. With 0.4 and 1.2 it is out at 0.4 and
// away again at 1.2.
int32_t CActorModel::IsWeaponOut() const
{
    if (!m_pMotionEntry)
        return 0;
    const float start = EntryFloat(m_pMotionEntry, 3);
    if (!(start > 0.0f) || m_Motion.GetState() != 2)
        return 0;
    if (m_CurrentMotion.nGroup <= 73)
        return 1;
    const float t = m_Motion.GetPlayer(0).m_fCurrentTime;
    return start <= t && t < EntryFloat(m_pMotionEntry, 20) ? 1 : 0;
}

void CActorModel::UpdateIdleGestures(float dt)
{
    if (!m_nIdleGesturesOn || !m_Body.HasModel())
        return;
    // On the frame in which the countdown runs out the function still returns; the gesture starts
    // with the next call.
    if (m_fIdleCountdown > 0.0f) {
        // The countdown runs only while no started gesture still plays.
        if (!m_pIdleGesture || !m_Motion.HasLayer(m_pIdleGesture))
            m_fIdleCountdown -= dt;
        return;
    }
    const int32_t nodes = static_cast<int32_t>(m_Body.GetLevelNodeCount(m_Body.GetLevel()));
    int32_t (*random)(int32_t) = m_pfnRandom ? m_pfnRandom : DefaultRandom;
    m_fIdleCountdown = static_cast<float>(
                           random(static_cast<int32_t>(m_afIdleInterval[1] - m_afIdleInterval[0]) * 1000)) /
                       1000.0f;
    if (nodes != 62 && nodes != 60)
        return;
    const int32_t r = random(4);
    // Values 2 and 3 both select the third gesture, so it comes up half the time and the other two
    // a quarter each.
    const int32_t index = r < 2 ? r : 2;
    // Three consecutive files per skeleton: 0x010306B4 to 0x010306B6 for 62 nodes, 0x010306B7 to
    // 0x010306B9 for 60.
    const int32_t file = (nodes == 62 ? 0x010306B4 : 0x010306B7) + index;
    S_MOTION_SKELETON skeleton;
    if (qel2::CModelInstance* pose = m_Body.GetPoseInstance()) {
        skeleton.nBoneCount = static_cast<int32_t>(pose->GetNodeCount());
        skeleton.pEngineSkeleton = pose;
    }
    // The mask limits the gesture to its weighted nodes, while the base motion goes on elsewhere.
    // The layer is remembered so that the countdown waits for it and PlayMotion can fade it out.
    m_pIdleGesture = m_Motion.AddLayer(file, 0, 0.8f, 2.0f, skeleton, GestureMask(nodes));
    ++m_nIdleGestures;
    m_nLastGestureFile = file;
}

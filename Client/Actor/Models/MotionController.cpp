/*
 * Plays an actor's motions on up to three players and turns each frame into a queue of pose
 * commands. Play picks the player and the state, Update advances the times and queues the
 * commands, and ExecuteCommands runs them later in queue order. The commands build the pose in one
 * shared scratch buffer: a sample fills it, blends mix into it, and the layers command comes last
 * and writes it to the target. Commands refer to the players rather than copying them, so a
 * faded-in player's motion is released by a command queued behind its last sample.
 */
#include "Client/Actor/Models/MotionController.h"

#include "Client/Actor/Models/MotionLayer.h"

#include <algorithm>

// ---- motion references ----

bool CMotionRef::Acquire(int32_t resourceId)
{
    // The old motion goes first, so a failed acquire leaves the reference empty rather than on the
    // previous motion.
    Release();
    m_pMotion = GetMotionEngine().AcquireMotion(resourceId);
    return m_pMotion != nullptr;
}

void CMotionRef::Assign(const CMotionRef& other)
{
    // The new reference is counted before the old one is dropped. If both refer to the same
    // motion, its count cannot reach zero in between.
    if (other.m_pMotion)
        GetMotionEngine().AddMotionRef(other.m_pMotion);
    Release();
    m_pMotion = other.m_pMotion;
}

void CMotionRef::Release()
{
    if (m_pMotion) {
        GetMotionEngine().ReleaseMotion(m_pMotion);
        m_pMotion = nullptr;
    }
}

float CMotionRef::GetLength() const
{
    return m_pMotion ? GetMotionEngine().GetMotionLength(m_pMotion) : 0.0f;
}

// ---- players ----

void CMotionPlayer::Start(const CMotionRef& motion, int32_t user, int32_t loop, float startTime, int32_t eventCount,
                          const S_MOTION_EVENT* events)
{
    m_Motion.Assign(motion);
    const float length = m_Motion.GetLength();
    // A start time outside the motion means its end: with a length of 2.0, both -1.0 and 3.0 start
    // at 2.0.
    const float t = (startTime < 0.0f || startTime > length) ? length : startTime;
    m_fStartTime = t;
    m_fCurrentTime = t;
    m_nUser = user;
    m_nLoop = loop;
    // A new motion never keeps the events of the one it replaces.
    SetEvents(eventCount, events);
}

void CMotionPlayer::SetEvents(int32_t count, const S_MOTION_EVENT* events)
{
    // All entries are cleared first, so null events or a count of 0 leave an empty table.
    for (S_ENTRY& e : m_aEvents)
        e = {0.0f, 0, 0};
    if (!events || count <= 0)
        return;
    // The table holds eight events; a longer list from the data is cut.
    const int32_t n = std::min<int32_t>(count, kMaxEvents);
    for (int32_t i = 0; i < n; ++i)
        m_aEvents[i] = {events[i].fTime, events[i].nCode, 1};
}

void CMotionPlayer::FireEvents(IMotionListener* listener) const
{
    if (!listener)
        return;
    for (const S_ENTRY& e : m_aEvents) {
        // Closed at the start and open at the end: an event at time 0 fires in the first step, and
        // one on the border of two steps fires only in the later one.
        if (e.nActive == 1 && m_fStartTime <= e.fTime && e.fTime < m_fCurrentTime)
            listener->OnMotionEvent(e.nCode, m_nUser);
    }
}

void CMotionPlayer::WrapTime()
{
    WrapTime(m_Motion.GetLength());
}

void CMotionPlayer::WrapTime(float length)
{
    // A length near zero, which a player without a motion also has, would make the division below
    // meaningless, so both times go to 0.
    if (length < 0.001f) {
        m_fStartTime = 0.0f;
        m_fCurrentTime = 0.0f;
        return;
    }
    if (length <= m_fCurrentTime) {
        // Whole lengths are cut at once. With a length of 2.0, a step from 4.3 to 4.5 becomes 0.3
        // to 0.5. The start is moved by the same cut to keep the step's width, so a step from 1.9
        // to 2.1 ends as -0.1 to 0.1.
        const float cut = length * static_cast<float>(static_cast<int64_t>(m_fCurrentTime / length));
        m_fStartTime -= cut;
        m_fCurrentTime -= cut;
    }
}

bool CMotionPlayer::IsAtEnd() const
{
    // Without a motion the length is 0, so a player at time 0 counts as ended.
    return m_Motion.GetLength() <= m_fCurrentTime;
}

float CMotionPlayer::GetProgress() const
{
    const float length = m_Motion.GetLength();
    return length <= 0.0f ? 0.0f : m_fCurrentTime / length;
}

void CMotionPlayer::CopyFrom(const CMotionPlayer& other)
{
    // The copy takes its own reference to the motion, so the source can be released afterwards
    // without stopping this player.
    m_Motion.Assign(other.m_Motion);
    m_fStartTime = other.m_fStartTime;
    m_fCurrentTime = other.m_fCurrentTime;
    m_nUser = other.m_nUser;
    m_nLoop = other.m_nLoop;
    for (int i = 0; i < kMaxEvents; ++i)
        m_aEvents[i] = other.m_aEvents[i].nActive == 1 ? other.m_aEvents[i] : S_ENTRY{0.0f, 0, 0};
}

void CMotionPlayer::Advance(float dt)
{
    // The old current time becomes the start, so the two times span just this step. FireEvents
    // depends on that span and must run after this call.
    m_fStartTime = m_fCurrentTime;
    m_fCurrentTime += dt;
}

// ---- pose commands ----

namespace {

// One buffer serves all controllers. A controller's commands must therefore run as one unbroken
// series, from the first sample to the layers command that writes the result.
S_BONE_POSE s_aScratchPose[CMotionController::kScratchBones];

// Every command is allocated as one block of this size (the largest command fits).
constexpr size_t kCommandBlock = 128;
// A freed block holds the link to the next free one in its own first bytes, so the list needs no
// memory of its own.
struct S_FREE_COMMAND {
    S_FREE_COMMAND* pNext;
};
S_FREE_COMMAND* s_pFreeCommands = nullptr;

// Fills the scratch pose from one player. The skeleton is copied, but the player is held by
// reference, so its motion and time are read when the command runs, not when it is queued. The
// player must outlive the command.
class CMotionSampleCommand : public CMotionCommand {
public:
    CMotionSampleCommand(const S_MOTION_SKELETON& target, const CMotionPlayer& player) : m_Target(target), m_Player(player) {}
    void Execute() override
    {
        if (m_Player.m_Motion.Get() && CMotionController::FitsScratch(m_Target))
            GetMotionEngine().SampleMotion(m_Player.m_Motion.Get(), m_Player.m_fCurrentTime, m_Target, s_aScratchPose);
    }

private:
    S_MOTION_SKELETON m_Target;
    const CMotionPlayer& m_Player;
};

// Mixes a player's motion into what the scratch pose already holds, so a sample has to come before
// it in the queue. The weight is fixed at queue time, while the player's time is read on
// execution.
class CMotionBlendCommand : public CMotionCommand {
public:
    CMotionBlendCommand(const S_MOTION_SKELETON& target, const CMotionPlayer& player, float weight)
        : m_Target(target), m_Player(player), m_fWeight(weight)
    {
    }
    void Execute() override
    {
        if (m_Player.m_Motion.Get() && CMotionController::FitsScratch(m_Target))
            GetMotionEngine().BlendMotion(m_Player.m_Motion.Get(), m_Player.m_fCurrentTime, m_Target, s_aScratchPose,
                                          m_fWeight);
    }

private:
    S_MOTION_SKELETON m_Target;
    const CMotionPlayer& m_Player;
    float m_fWeight;
};

class CMotionCrossFadeCommand : public CMotionCommand {
public:
    CMotionCrossFadeCommand(const S_MOTION_SKELETON& target, const CMotionPlayer& p, const CMotionPlayer& q, float weight)
        : m_Sample(target, p), m_Blend(target, q, weight)
    {
    }
    void Execute() override
    {
        m_Sample.Execute();
        m_Blend.Execute();
    }

private:
    CMotionSampleCommand m_Sample;
    CMotionBlendCommand m_Blend;
};

// Advances the layers on execution, not in Update. If the queue is flushed instead of executed,
// the layers miss that step.
class CMotionLayersCommand : public CMotionCommand {
public:
    CMotionLayersCommand(CMotionController& controller, const S_MOTION_SKELETON& target, float dt)
        : m_Controller(controller), m_Target(target), m_fDt(dt)
    {
    }
    void Execute() override { m_Controller.ApplyLayers(m_Target, s_aScratchPose, m_fDt); }

private:
    CMotionController& m_Controller;
    S_MOTION_SKELETON m_Target;
    float m_fDt;
};

// Lets go of a player's motion once the commands queued before it have run. IsRelease marks it so
// that FlushCommands can still carry it out when the pose work is thrown away.
class CMotionReleaseCommand : public CMotionCommand {
public:
    explicit CMotionReleaseCommand(CMotionPlayer& player) : m_Player(player) {}
    void Execute() override { m_Player.m_Motion.Release(); }
    int32_t IsRelease() const override { return 1; }

private:
    CMotionPlayer& m_Player;
};

} // namespace

static_assert(sizeof(CMotionSampleCommand) <= kCommandBlock && sizeof(CMotionBlendCommand) <= kCommandBlock &&
                  sizeof(CMotionCrossFadeCommand) <= kCommandBlock && sizeof(CMotionLayersCommand) <= kCommandBlock &&
                  sizeof(CMotionReleaseCommand) <= kCommandBlock,
              "every command fits a pooled block");

void* CMotionCommand::operator new(size_t size)
{
    if (size > kCommandBlock)
        return ::operator new(size);
    // Smaller commands also get a full block, so a freed block fits whichever pooled command comes
    // next. The list is changed without a lock, so commands must not be created or deleted on two
    // threads at once.
    if (S_FREE_COMMAND* block = s_pFreeCommands) {
        s_pFreeCommands = block->pNext;
        return block;
    }
    return ::operator new(kCommandBlock);
}

void CMotionCommand::operator delete(void* memory, size_t size)
{
    if (!memory)
        return;
    // The same size test as in operator new: a block returns to the place it came from.
    if (size > kCommandBlock) {
        ::operator delete(memory);
        return;
    }
    // Kept for the next command; the list never holds more blocks than were live at once.
    S_FREE_COMMAND* block = static_cast<S_FREE_COMMAND*>(memory);
    block->pNext = s_pFreeCommands;
    s_pFreeCommands = block;
}

// ---- controller ----

S_BONE_POSE* CMotionController::GetScratchPose()
{
    return s_aScratchPose;
}

CMotionController::~CMotionController()
{
    // Release does nothing on an empty reference, so a release command still queued for one of
    // these players is harmless in the flush below.
    m_A.m_Motion.Release();
    m_B.m_Motion.Release();
    m_C.m_Motion.Release();
    while (!m_Layers.empty()) {
        CMotionLayer::Destroy(m_Layers.back());
        m_Layers.pop_back();
    }
    FlushCommands(1);
}

void CMotionController::Notify(uint32_t bit, void (IMotionListener::*call)(int32_t), int32_t user)
{
    if (m_pListener && (m_pListener->m_nFlags & bit))
        (m_pListener->*call)(user);
}

// The queue owns the command from here on; ExecuteCommands or FlushCommands deletes it.
void CMotionController::Queue(CMotionCommand* command)
{
    m_Commands.push_back(command);
}

// Starts a motion at once or as a cross-fade. State 0 has nothing to fade from and ignores
// crossFade. States 1 to 3 fade from A to B, and states 4 to 6 bring in C over the mix of A and B.
// A cross-fade returns without OnMotionStart, which Finish sends once the fade is done.
bool CMotionController::Play(int32_t motionId, int32_t crossFade, int32_t loop, int32_t user, int32_t eventCount,
                             const S_MOTION_EVENT* events)
{
    if (m_nState < 0 || m_nState > 6)
        return false;
    CMotionRef motion;
    // Acquired before anything is changed, so an unknown motion leaves the current one playing.
    if (!motion.Acquire(motionId))
        return false;
    auto start = [&](CMotionPlayer& p) { p.Start(motion, user, loop, 0.0f, eventCount, events); };
    switch (m_nState) {
    case 0:
        start(m_A);
        m_fFadeTime = -1.0f;
        break;
    case 1:
    case 2:
    case 3:
        Notify(IMotionListener::ON_STOP, &IMotionListener::OnMotionStop, m_A.m_nUser);
        // In state 3 the fade to B has not begun yet, so the waiting motion is simply replaced.
        m_B.m_Motion.Release();
        if (crossFade) {
            start(m_B);
            m_nState = 3;
            return true;
        }
        m_A.m_Motion.Release();
        start(m_A);
        break;
    default:   // 4, 5 and 6
        m_C.m_Motion.Release();
        if (crossFade) {
            start(m_C);
            m_nState = 5;
            return true;
        }
        m_B.m_Motion.Release();
        m_A.m_Motion.Release();
        start(m_A);
        m_fFadeTime = -1.0f;
        break;
    }
    m_nState = 2;
    Notify(IMotionListener::ON_START, &IMotionListener::OnMotionStart, m_A.m_nUser);
    return true;
}

// Ends a fade. The caller must already have copied the player into A, because the notice uses A's
// user and the next Update goes on with A. The notice comes last, so a listener that calls Play
// finds state 2 and its change is not overwritten here.
void CMotionController::Finish(CMotionPlayer& from)
{
    Queue(new CMotionReleaseCommand(from));
    m_fFadeTime = -1.0f;
    m_nState = 2;
    Notify(IMotionListener::ON_START, &IMotionListener::OnMotionStart, m_A.m_nUser);
}

void CMotionController::Update(const S_MOTION_SKELETON& target, float dt)
{
    // Frozen time still queues the sample and the layers, so the pose is written again and merely
    // stands still.
    if (IsTimeFrozen())
        dt = 0.0f;
    // Drops what the last Update queued if it was never executed, but carries out its releases;
    // otherwise the faded-in players would keep their motions.
    FlushCommands(1);
    switch (m_nState) {
    case 1:
        Queue(new CMotionSampleCommand(target, m_A));
        break;
    case 2: {
        // A zero step must not reach FireEvents alone: the times still span the last step, and its
        // events would fire again.
        if (dt > 0.0f) {
            m_A.Advance(dt);
            // Fired before the wrap, while the current time may still lie past the end. With a
            // length of 2.0 and a step from 1.9 to 2.1, an event at 1.95 is found.
            m_A.FireEvents(m_pListener);
        }
        bool ended = false;
        const float length = m_A.m_Motion.GetLength();
        if (length <= m_A.m_fCurrentTime) {
            if (m_A.m_nLoop) {
                m_A.WrapTime(length);
                Notify(IMotionListener::ON_LOOP, &IMotionListener::OnMotionLoop, m_A.m_nUser);
            } else {
                // Held exactly at the end: state 1 keeps sampling this time until another Play.
                m_A.m_fCurrentTime = length;
                m_nState = 1;
                ended = true;
            }
        }
        Queue(new CMotionSampleCommand(target, m_A));
        // Told after the state is 1 and the sample is queued, so a Play made by the listener stays
        // in force.
        if (ended)
            Notify(IMotionListener::ON_END, &IMotionListener::OnMotionEnd, m_A.m_nUser);
        break;
    }
    case 3:
        m_nState = 4;
        m_fFadeTime = 0.0f;
        [[fallthrough]];
    case 4:
        m_fFadeTime += dt;
        // Only B moves; A stays at the time where the fade caught it. Events do not fire during a
        // fade.
        m_B.Advance(dt);
        if (m_fFadeTime >= kCrossFadeTime) {
            m_B.WrapTime();
            Queue(new CMotionSampleCommand(target, m_B));
            // A takes over B's motion and time, so state 2 goes on from where the fade ended. The
            // queued sample still reads B, which is why Finish releases B by command and not
            // directly.
            m_A.CopyFrom(m_B);
            Finish(m_B);
        } else {
            Queue(new CMotionCrossFadeCommand(target, m_A, m_B, m_fFadeTime / kCrossFadeTime));
        }
        break;
    case 5:
        m_nState = 6;
        // The mix of A and B stops where it was. If the fade to B was 40 percent done, B keeps
        // weight 0.4 while C fades in over the two.
        m_fFrozenWeight = m_fFadeTime / kCrossFadeTime;
        m_fFadeTime = 0.0f;
        [[fallthrough]];
    case 6:
        m_fFadeTime += dt;
        m_C.Advance(dt);
        if (m_fFadeTime >= kCrossFadeTime) {
            m_C.WrapTime();
            Queue(new CMotionSampleCommand(target, m_C));
            m_A.CopyFrom(m_C);
            // B's motion is of no more use once C has full weight. A's old motion was already
            // dropped by the copy above.
            Queue(new CMotionReleaseCommand(m_B));
            Finish(m_C);
        } else {
            Queue(new CMotionCrossFadeCommand(target, m_A, m_B, m_fFrozenWeight));
            // Must follow the cross-fade command, which fills the scratch pose that C is blended
            // into.
            Queue(new CMotionBlendCommand(target, m_C, m_fFadeTime / kCrossFadeTime));
        }
        break;
    default:
        break;
    }
    // Queued even without layers, because ApplyLayers is also the step that writes the pose to the
    // target. In state 0 there is no pose, and layers do not advance.
    if (m_nState != 0)
        Queue(new CMotionLayersCommand(*this, target, dt));
}

void CMotionController::ExecuteCommands()
{
    for (CMotionCommand* command : m_Commands)
        command->Execute();
    for (CMotionCommand* command : m_Commands)
        delete command;
    m_Commands.clear();
}

// Empties the queue without building a pose. With release set to 0 the release commands are
// dropped too, and their players keep their motions.
void CMotionController::FlushCommands(int32_t release)
{
    for (CMotionCommand* command : m_Commands) {
        if (release && command->IsRelease() == 1)
            command->Execute();
        delete command;
    }
    m_Commands.clear();
}

// The controller owns the returned layer and destroys it when it finishes, so a caller that keeps
// the pointer should ask HasLayer before using it.
CMotionLayer* CMotionController::AddLayer(int32_t motionId, int32_t loop, float fadeIn, float fadeOut,
                                          const S_MOTION_SKELETON& skeleton, const int32_t* boneWeights)
{
    CMotionLayer* layer = CMotionLayer::Create(loop, fadeIn, fadeOut, skeleton, boneWeights);
    if (!layer)
        return nullptr;
    if (!layer->m_Motion.Acquire(motionId)) {
        CMotionLayer::Destroy(layer);
        return nullptr;
    }
    m_Layers.push_back(layer);
    return layer;
}

bool CMotionController::FadeOutLayer(CMotionLayer* layer)
{
    if (!HasLayer(layer))
        return false;
    // A second call does not restart a fade already running, and still returns true.
    if (!layer->IsFadingOut())
        layer->m_fFadeOutStart = layer->m_fElapsed;
    return true;
}

bool CMotionController::HasLayer(const CMotionLayer* layer) const
{
    // Compares addresses only and never reads the layer, so a pointer to a destroyed layer can be
    // passed.
    return std::find(m_Layers.begin(), m_Layers.end(), layer) != m_Layers.end();
}

// During a fade this is the progress of the incoming motion, so the value drops back as soon as a
// cross-fade is requested.
float CMotionController::GetProgress() const
{
    switch (m_nState) {
    case 1:
    case 2: return m_A.GetProgress();
    case 3:
    case 4: return m_B.GetProgress();
    case 5:
    case 6: return m_C.GetProgress();
    default: return 0.0f;
    }
}

void CMotionController::ApplyLayers(const S_MOTION_SKELETON& target, S_BONE_POSE* pose, float dt)
{
    // One walk: each layer is advanced, dropped when finished, or else blended at once. Advancing
    // a layer samples only into its own pose, so blending it before the next one is advanced
    // gives the pose that advancing all first and then blending all would give. Each layer's
    // length is asked once for the frame.
    const bool fits = FitsScratch(target);
    size_t kept = 0;
    const size_t count = m_Layers.size();
    for (size_t i = 0; i < count; ++i) {
        CMotionLayer* layer = m_Layers[i];
        const float length = layer->Length();
        layer->Advance(dt, target, length);
        if (layer->IsFinished(length)) {
            CMotionLayer::Destroy(layer);
            continue;
        }
        // Kept layers move down over finished ones in their old order, which is also the blend
        // order. If the second of three finishes, the third takes its slot and the list shrinks to
        // 2.
        m_Layers[kept++] = layer;
        if (fits)
            layer->BlendWeighted(pose, target, layer->GetWeight(length));
    }
    m_Layers.resize(kept);
    // The sample commands make the same size test, so a skeleton too large for the scratch pose is
    // neither sampled nor written, though its layers still advance and expire.
    if (fits)
        GetMotionEngine().WritePose(target, pose);
}

/*
 * Runs visual effects as one task node that is driven by messages and by an update step.
 * HandleMessage either rebuilds the task's state or passes a command to the dispatcher, and
 * UpdateState advances whatever is live. A pooled instance moves from the free list to the handle
 * map in CreateEffect, may pass through the fading list, and ends up on the free list again; the
 * category counts cover the handle map only. Unpooled instances live on the heap in a map of their
 * own. Reset must have loaded the tables and built the pool before pooled effects can be made.
 */
#include "Client/Visual/Effects/EffectCommandTask.h"

#include <new>

#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Passes/WorldPostEffects.h"
#include "Client/Visual/Cameras/GameCamera.h"

// Constructed during static initialisation, so the constructor sets only flags, priority and
// timers and leaves all loading to Reset.
CEffectCommandTask g_EffectCommandTask;

namespace {

// The light key of the scene context that lights the effects.
constexpr int32_t kEffectLightKey = 0x2C00;
// Reset acquires this set into m_TextureRef, which both create methods then hand to each
// instance's Setup.
constexpr uint32_t kEffectTextureSetId = 0x05020003u;

} // namespace

// Reads the option byte afresh on each call, so new effects follow a changed byte at once; effects
// already live are brought into line by ApplyEffectsOption.
bool IsOptionalEffectsOn()
{
    return g_UserOptions.OptionBytes[kEffectsOptionByte] == 1;
}

CEffectCommandTask::CEffectCommandTask() : CStateTask(kTaskEffectCommands)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1005);
    // The list holds addresses, so the loop sets the members themselves and not copies. The three
    // field timers get their five-second length later, in Reset.
    for (CFadeTimer* timer : {&m_StreakFade, &m_Flake1Fade, &m_Flake2Fade, &m_FadeTimer, &m_ImageTimer})
        timer->Set(1.0f, 0.0f, 0.0f, false);
}

CEffectCommandTask::~CEffectCommandTask()
{
    // The static object at program exit: OnDestroy has let everything go when the tree was
    // unloaded. Whatever is still held here belongs to an engine that may already be gone, so
    // it is left to the process's end rather than released.
    m_HandleMap.clear();
    m_FadingList.clear();
    m_UnpooledMap.clear();
    m_pPool = nullptr;
    m_pDrawBuffer = nullptr;
}

// Resolved on each call rather than stored, so an object installed through SetSounds takes effect
// from the next use. Engine and Families work the same way.
IEffectSounds& CEffectCommandTask::Sounds() const
{
    return m_pSounds ? *m_pSounds : GetGameEffectSounds();
}

IEffectGraphics& CEffectCommandTask::Engine() const
{
    return m_pEngine ? *m_pEngine : GetGameEffectGraphics();
}

IEffectFamilies& CEffectCommandTask::Families() const
{
    return m_pFamilies ? *m_pFamilies : GetGameEffectFamilies();
}

// Answers null for a slot outside 0 to 6. The slot starts at 7, so there is no camera, and
// UpdateState advances nothing, until a slot is set or command 0 steps it to 0.
CGameCamera* CEffectCommandTask::CurrentCamera() const
{
    if (m_nCameraSlot < 0 || m_nCameraSlot > 6)
        return nullptr;
    const CCameraTask* cameras = m_pCameras ? m_pCameras : &g_CameraTask;
    return cameras->GetCamera(m_nCameraSlot);
}

int CEffectCommandTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE)
        return Reset();
    if (msg.nKind == TASK_KIND_DATA) {
        // A message sent at once is the sender's own, so results may be written back into it;
        // a queued copy is this delivery's.
        return OnEffectCommand(const_cast<S_TASK_MESSAGE&>(msg));
    }
    return 1;
}

// Each scene event is turned into a data message to this task, so it comes back through
// HandleMessage as commands 13 to 22. Those commands read no payload, which is why a bare message
// is enough.
void CEffectCommandTask::SubscribeEvents()
{
    static const struct {
        S_EVENT_ID event;
        int32_t nCommand;
    } kRoutes[] = {
        {kEventSceneEnterWorld, 13},   {kEventSceneResumeEntry, 14},     {kEventSceneToSelect, 15},
        {kEventSceneSelectShown, 16},  {kEventSceneSelectAfterMake, 17}, {kEventSceneSelectLeaving, 18},
        {kEventSceneSelectToMake, 19}, {kEventSceneMakeShown, 20},       {kEventSceneMakeToSelect, 21},
        {kEventSceneSelectToWorld, 22},
    };
    for (const auto& route : kRoutes)
        g_EventBus.Subscribe(route.event, S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, route.nCommand), 0);
}

// The nothrow form turns an allocation failure into null, which Reset reports as 0. An override
// must return a block made with new[], because ReleaseResetState frees it with delete[].
CEffectInstance* CEffectCommandTask::AllocatePool(uint32_t count)
{
    return new (std::nothrow) CEffectInstance[count];
}

// Failures are of two kinds. A missing draw buffer or scene context makes the result 0, but the
// pool is still built; a missing texture set, attachment map or table returns early with no pool,
// and the empty free list then makes CreateEffect answer 0. Whatever was acquired before an early
// return stays held until the next ReleaseResetState.
int CEffectCommandTask::Reset()
{
    // A second reset without a destroy in between lets the first one's state go first.
    ReleaseResetState();
    IEffectSounds& sounds = Sounds();
    IEffectGraphics& engine = Engine();

    m_StreakField.MakeCells();
    m_StreakFade.SetDuration(kFieldFadeSeconds);
    for (CAmbientSoundChannel* channel : {&m_ChannelA, &m_ChannelB}) {
        channel->SetEnabled(1);
        channel->Stop(sounds, 0.0f);
    }
    m_FlakeField1.MakeCells();
    m_Flake1Fade.SetDuration(kFieldFadeSeconds);
    // The second flake field: smaller cells of slower, smaller, grey flakes.
    m_FlakeField2.SetParameters(kSecondFlakeField);
    m_FlakeField2.MakeCells();
    m_Flake2Fade.SetDuration(kFieldFadeSeconds);
    m_nLastHandle = 0;
    m_FadeTimer.SetDuration(1.0f);

    int result = 0;
    // Without an effect system the result stays 0, although the rest of the reset still runs.
    if (engine.HasEffectSystem()) {
        m_nDrawBufferMade = engine.CreateDrawBuffer(m_pDrawBuffer) ? 1 : 0;
        result = m_nDrawBufferMade;
    }
    // The scene render task makes its effect render module.
    S_TASK_MESSAGE module(kTaskSceneRender, TASK_KIND_DATA, 3);
    SendTaskMessage(module);

    if (!engine.AcquireTextureSet(kEffectTextureSetId, m_TextureRef))
        return 0;
    IFileDataManager* files = m_pFiles;
    IEffectFamilies& families = Families();
    if (!families.LoadAttachmentPointMap(files))
        return 0;
    if (!files || !m_Tables.LoadGroups(*files) || !m_Tables.LoadDefinitions(*files) ||
        !m_Tables.LoadEffectSets(*files) || !m_Tables.LoadCategories(*files))
        return 0;
    families.InitAll();
    if (!engine.AcquireSceneContext(kEffectLightKey, m_SceneContextRef))
        result = 0;

    m_pPool = AllocatePool(kPoolSize);
    if (!m_pPool)
        return 0; // without a pool no effect can be made: the reset failed
    m_pFreeList = nullptr;
    // Linking from the last record down to the first leaves record 0 at the head, so a new pool
    // hands out records in ascending order. The test compares before it decrements, so the
    // unsigned index covers 249 to 0 and then stops.
    for (uint32_t i = kPoolSize; i-- > 0;) {
        m_pPool[i].m_pNextFree = m_pFreeList;
        m_pFreeList = &m_pPool[i];
    }
    return result;
}

// Works on a task that was never reset as well as on a full one, since Reset calls it first and
// OnDestroy calls it last. The order matters: the draw lists, handle map and fading list hold
// plain pointers into the pool, so they are emptied before the block is deleted.
void CEffectCommandTask::ReleaseResetState()
{
    IEffectSounds& sounds = Sounds();
    for (auto& list : m_aDrawLists)
        list.clear();
    // The actor lights and the state sounds end first, then the other families in their turn.
    m_ActorLights.Clear();
    // Tells whether an earlier reset got far enough to need its families released. It reads fields
    // that are cleared further down, so it has to stay ahead of them.
    if (m_pPool || m_nDrawBufferMade || !m_TextureRef.IsEmpty())
        Families().ReleaseAll();
    m_Tables.ReleaseAll();
    m_StreakField.DestroyCells();
    m_FlakeField1.DestroyCells();
    m_FlakeField2.DestroyCells();
    m_TextureRef.Release();
    qel2::ReleaseRef(m_pDrawBuffer);
    m_nDrawBufferMade = 0;
    EndScreenImage();
    m_SceneContextRef.Release();
    m_nStreakOn = 0;
    m_fStreakIntensity = 0.0f;
    m_StreakFade.Complete();
    for (CAmbientSoundChannel* channel : {&m_ChannelA, &m_ChannelB}) {
        channel->Reset(sounds);
        // Command 11 switches both channels off; this makes them usable again.
        channel->SetEnabled(1);
    }
    m_nFlake1On = m_nFlake2On = 0;
    m_fFlake1Intensity = m_fFlake2Intensity = 0.0f;
    m_Flake1Fade.Complete();
    m_Flake2Fade.Complete();
    // Unpooled instances are owned by this map and deleted one by one, whereas pooled ones are
    // only released here and go with their block.
    for (auto& entry : m_UnpooledMap) {
        if (entry.second) {
            entry.second->Release();
            delete entry.second;
        }
    }
    m_UnpooledMap.clear();
    for (int32_t& count : m_anCategoryCounts)
        count = 0;
    for (auto& entry : m_HandleMap) {
        if (entry.second)
            entry.second->Release();
    }
    m_HandleMap.clear();
    for (CEffectInstance* instance : m_FadingList)
        instance->Release();
    m_FadingList.clear();
    delete[] m_pPool;
    m_pPool = nullptr;
    m_pFreeList = nullptr;
    m_nLastHandle = 0;
}

// Sub-id 13 is the counterpart of the sub-id 3 message in Reset. It is sent after the instances
// and draw lists have gone, and the child tasks are destroyed last.
void CEffectCommandTask::OnDestroy()
{
    ReleaseResetState();
    // The world targets, the chains and the lens flare go with the effects that set them up.
    g_WorldPostEffects.ReleaseAllPostEffects();
    // The scene render task lets its effect render module go.
    S_TASK_MESSAGE module(kTaskSceneRender, TASK_KIND_DATA, 13);
    SendTaskMessage(module);
    DestroyChildren(0);
}

void CEffectCommandTask::UpdateField(CPrecipitationField& field, int32_t on, CFadeTimer& fade, float& intensity,
                                     float from, float to, float dt, CGameCamera* camera)
{
    if (!on && !fade.IsActive())
        return;
    if (fade.Advance(dt)) {
        const float p = fade.GetProgress();
        intensity = (1.0f - p) * from + p * to;
        if (intensity >= 0.0f && intensity <= 1.0f)
            field.SetIntensity(intensity);
    }
    field.Update(dt, camera);
}

void CEffectCommandTask::UpdateState()
{
    // Cleared ahead of the camera test, so a frame without a camera leaves no entries from the
    // frame before.
    for (auto& list : m_aDrawLists)
        list.clear();
    CGameCamera* camera = CurrentCamera();
    if (!camera)
        return; // nothing advances without a camera
    const float dt = g_afFrameDelta[0];
    IEffectSounds& sounds = Sounds();
    IEffectGraphics& engine = Engine();
    if (engine.HasEffectSystem())
        engine.SetEffectSystemCamera(*camera);

    UpdateField(m_StreakField, m_nStreakOn, m_StreakFade, m_fStreakIntensity, m_fStreakFrom, m_fStreakTo, dt, camera);
    m_ChannelA.Update(sounds, dt);
    m_ChannelB.Update(sounds, dt);
    UpdateField(m_FlakeField1, m_nFlake1On, m_Flake1Fade, m_fFlake1Intensity, m_fFlake1From, m_fFlake1To, dt, camera);
    UpdateField(m_FlakeField2, m_nFlake2On, m_Flake2Fade, m_fFlake2Intensity, m_fFlake2From, m_fFlake2To, dt, camera);
    UpdateOverlays(dt);

    m_EffectList.UpdateEffectLists(dt);
    m_ActorLights.Update(dt);
    Families().UpdateAll(dt);

    const bool effectsOn = IsOptionalEffectsOn();
    for (auto it = m_HandleMap.begin(); it != m_HandleMap.end();) {
        CEffectInstance* instance = it->second;
        if (!instance) {
            it = m_HandleMap.erase(it);
            continue;
        }
        // A hidden instance is neither advanced nor checked for its end, so it keeps its handle
        // and its place in the counts.
        if (!instance->m_nVisible) {
            ++it;
            continue;
        }
        // With optional effects off, the instances stand still, but the check below still frees
        // those that have ended.
        if (effectsOn)
            instance->Update(dt);
        if (!instance->GetObject() || !instance->IsAlive()) {
            // The iterator moves on before the erase, because erasing a map entry invalidates only
            // the iterator to that entry.
            auto done = it++;
            ReleaseLiveAtOnce(done);
            continue;
        }
        ++it;
    }
    for (auto it = m_UnpooledMap.begin(); it != m_UnpooledMap.end();) {
        if (!it->second) {
            it = m_UnpooledMap.erase(it);
            continue;
        }
        // There is no end-of-life check here: an unpooled instance stays until
        // DestroyUnpooledEffect or a release of the whole state.
        if (it->second->m_nVisible)
            it->second->Update(dt);
        ++it;
    }
    // The index advances only when the entry stays, since erasing shifts the next one into the
    // same position. The category count is not touched, because ReleaseEffect lowered it when the
    // fade began.
    for (size_t i = 0; i < m_FadingList.size();) {
        CEffectInstance* instance = m_FadingList[i];
        instance->Update(dt);
        instance->m_fFadeRemaining -= dt;
        if (instance->m_fFadeRemaining > 0.0f && instance->IsAlive()) {
            ++i;
            continue;
        }
        instance->Release();
        ReturnToFreeList(instance);
        m_FadingList.erase(m_FadingList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CEffectCommandTask::ReturnToFreeList(CEffectInstance* instance)
{
    instance->m_nFading = 0;
    instance->m_pNextFree = m_pFreeList;
    m_pFreeList = instance;
}

// Expects a valid iterator and invalidates it, so a looping caller must step past the entry first.
// The category is read after Release, so Release has to leave that field intact.
void CEffectCommandTask::ReleaseLiveAtOnce(std::map<uint32_t, CEffectInstance*>::iterator it)
{
    CEffectInstance* instance = it->second;
    m_HandleMap.erase(it);
    if (!instance)
        return;
    instance->Release();
    --m_anCategoryCounts[instance->m_nCategory];
    ReturnToFreeList(instance);
}

size_t CEffectCommandTask::GetFreeCount() const
{
    size_t n = 0;
    for (const CEffectInstance* r = m_pFreeList; r; r = r->m_pNextFree)
        ++n;
    return n;
}

// Answers 0 when no effect is made. The checks run before a record is taken: handle range,
// definition, option, category limit, total limit. Handles count upward from 1 and are not reused
// until a reset, so 0 can stand for none.
uint32_t CEffectCommandTask::CreateEffect(uint32_t definitionId, int32_t categoryId)
{
    if (m_nLastHandle >= kLastHandle)
        return 0;
    const S_EFFECT_CATEGORY& category = m_Tables.GetCategory(categoryId);
    const S_EFFECT_DEFINITION* definition = m_Tables.FindDefinition(definitionId);
    if (!definition)
        return 0;
    if (!IsOptionalEffectsOn() && definition->nEssential == 0)
        return 0;
    // A negative offset still subtracts, because unsigned addition wraps: priority 10 with offset
    // -3 gives 7.
    const uint32_t priority = definition->nPriority + static_cast<uint32_t>(category.nPriorityOffset);
    const int32_t index = category.nIndex; // 0..5: the table answers the default entry otherwise
    if (m_anCategoryCounts[index] >= category.nLimit && !MakeRoom(priority, index))
        return 0;
    // Summed after the category check, so an instance evicted there no longer counts towards the
    // total.
    int32_t total = 0;
    for (int32_t count : m_anCategoryCounts)
        total += count;
    if (total >= m_nTotalLimit && !MakeRoom(priority, kAnyCategory))
        return 0;
    CEffectInstance* instance = m_pFreeList;
    // Making room does not guarantee a record, since an evicted instance may keep its own while it
    // fades. The default limit of 150 plus 50 fading needs 200 of the 250 records, but a total
    // limit above 200 can use up the pool.
    if (!instance)
        return 0;
    m_pFreeList = instance->m_pNextFree;
    instance->Reset();
    instance->SetLookup(m_pAttachments ? m_pAttachments : &GetGameEffectAttachments());
    // On failure the record goes straight back to the free list; no count or handle has been used
    // yet.
    if (!instance->Setup(*definition, Engine(), m_TextureRef)) {
        instance->m_pNextFree = m_pFreeList;
        m_pFreeList = instance;
        return 0;
    }
    instance->m_nPriority = priority;
    instance->m_nCategory = index;
    instance->m_nEssential = definition->nEssential;
    ++m_anCategoryCounts[index];
    ++m_nLastHandle;
    m_HandleMap[m_nLastHandle] = instance;
    return m_nLastHandle;
}

CEffectInstance* CEffectCommandTask::FindEffect(uint32_t handle) const
{
    if (handle == 0)
        return nullptr;
    const auto it = m_HandleMap.find(handle);
    return it == m_HandleMap.end() ? nullptr : it->second;
}

// The handle is dropped, so the effect runs until it ends by itself or is evicted. A refused
// creation gives handle 0, for which FindEffect answers null, and nothing is placed.
void CEffectCommandTask::PlaceEffect(int32_t definition, int32_t category, const S_MATRIX44& world)
{
    if (CEffectInstance* instance = FindEffect(CreateEffect(static_cast<uint32_t>(definition), category)))
        instance->SetWorldMatrix(world);
}

// Picks the lowest priority in the category, or in the whole map for kAnyCategory. The map is
// ordered by handle and the comparison is strict, so the oldest wins a tie. It is evicted only if
// it ranks strictly below the newcomer: a 5 gives way to a 6, but not to another 5.
int CEffectCommandTask::MakeRoom(uint32_t priority, int32_t category)
{
    auto chosen = m_HandleMap.end();
    for (auto it = m_HandleMap.begin(); it != m_HandleMap.end(); ++it) {
        const CEffectInstance* instance = it->second;
        if (!instance || (category != kAnyCategory && instance->m_nCategory != category))
            continue;
        if (chosen == m_HandleMap.end() || instance->m_nPriority < chosen->second->m_nPriority)
            chosen = it;
    }
    if (chosen == m_HandleMap.end() || !(chosen->second->m_nPriority < priority))
        return 0;
    ReleaseEffect(chosen->first);
    return 1;
}

// Lets an effect fade out for three seconds where it can. With optional effects off, or 50
// instances already fading, it is released at once instead.
void CEffectCommandTask::ReleaseEffect(uint32_t handle)
{
    if (handle == 0)
        return;
    const auto it = m_HandleMap.find(handle);
    if (it == m_HandleMap.end())
        return;
    const bool effectsOn = IsOptionalEffectsOn();
    if ((m_FadingList.size() >= kFadingCap && effectsOn) || !effectsOn) {
        ReleaseLiveAtOnce(it);
        return;
    }
    CEffectInstance* instance = it->second;
    if (!instance)
        return;
    instance->StopEmitting();
    instance->m_fFadeRemaining = kReleaseFadeSeconds;
    instance->m_nFading = 1;
    // Lowered at the start of the fade, so fading instances do not take up room under the limits.
    // The handle also stops resolving from here on.
    --m_anCategoryCounts[instance->m_nCategory];
    m_FadingList.push_back(instance);
    m_HandleMap.erase(it);
}

// Ends the effect without the fade that ReleaseEffect may give it.
void CEffectCommandTask::DestroyEffect(uint32_t handle)
{
    if (handle == 0)
        return;
    const auto it = m_HandleMap.find(handle);
    if (it != m_HandleMap.end())
        ReleaseLiveAtOnce(it);
}

// Skips the option test, the limits and the handle numbering. The caller gets a plain pointer, but
// m_UnpooledMap keeps ownership, so it must be ended through DestroyUnpooledEffect and not deleted
// directly.
CEffectInstance* CEffectCommandTask::CreateEffectById(uint32_t definitionId)
{
    const S_EFFECT_DEFINITION* definition = m_Tables.FindDefinition(definitionId);
    if (!definition)
        return nullptr;
    auto* instance = new (std::nothrow) CEffectInstance;
    if (!instance)
        return nullptr;
    instance->SetLookup(m_pAttachments ? m_pAttachments : &GetGameEffectAttachments());
    if (!instance->Setup(*definition, Engine(), m_TextureRef)) {
        delete instance;
        return nullptr;
    }
    instance->m_nPriority = definition->nPriority;
    instance->m_nCategory = 0;
    m_UnpooledMap[instance] = instance;
    return instance;
}

// Looks the pointer up by value without dereferencing it, so a caller can ask whether an instance
// it remembers is still registered.
CEffectInstance* CEffectCommandTask::FindUnpooledEffect(CEffectInstance* instance) const
{
    const auto it = m_UnpooledMap.find(instance);
    return it == m_UnpooledMap.end() ? nullptr : it->second;
}

void CEffectCommandTask::DestroyUnpooledEffect(CEffectInstance* instance)
{
    if (!instance)
        return;
    const auto it = m_UnpooledMap.find(instance);
    if (it == m_UnpooledMap.end())
        return;
    m_UnpooledMap.erase(it);
    instance->Release();
    delete instance;
}

// A request for list 0 goes to list 3 when the instance's selector is 0. The mask keeps the index
// within the four lists: 6 becomes 2. Adding an instance twice lists it twice.
int CEffectCommandTask::AddToDrawList(CEffectInstance* instance, int listIndex)
{
    if (listIndex == 0 && instance->m_nDrawListSelector == 0)
        listIndex = 3;
    m_aDrawLists[listIndex & 3].push_back(instance);
    return 1;
}

void CEffectCommandTask::ApplyEffectCountOption()
{
    // A byte of 50 gives 150, the same as the initial limit. Lowering the limit evicts nothing by
    // itself; it takes effect at the next CreateEffect.
    const double limit = g_UserOptions.OptionBytes[kEffectCountOptionByte] * 0.01 * 100.0 + 100.0;
    m_nTotalLimit = static_cast<int32_t>(limit);
}

// Switching on restarts the live instances, which UpdateState did not advance while the option was
// off. Switching off cuts the running fades short and frees the non-essential instances, while the
// essential ones keep their handles.
void CEffectCommandTask::ApplyEffectsOption()
{
    if (IsOptionalEffectsOn()) {
        for (auto& entry : m_HandleMap) {
            if (entry.second)
                entry.second->Restart();
        }
        return;
    }
    for (CEffectInstance* instance : m_FadingList) {
        instance->Release();
        ReturnToFreeList(instance);
    }
    m_FadingList.clear();
    for (auto it = m_HandleMap.begin(); it != m_HandleMap.end();) {
        auto current = it++;
        if (current->second && current->second->m_nEssential == 0)
            ReleaseLiveAtOnce(current);
    }
}

// The three fields are cut at once, while the sounds fade over five seconds. UpdateField rests
// only when the switch is off and the timer is idle, so both are dealt with for each field.
void CEffectCommandTask::StopAmbientEffects()
{
    m_nStreakOn = 0;
    m_StreakFade.Complete();
    m_nFlake1On = 0;
    m_Flake1Fade.Complete();
    m_nFlake2On = 0;
    m_Flake2Fade.Complete();
    m_ChannelA.Stop(Sounds(), kAmbientFadeSeconds);
    m_ChannelB.Stop(Sounds(), kAmbientFadeSeconds);
    EndScreenImage();
}

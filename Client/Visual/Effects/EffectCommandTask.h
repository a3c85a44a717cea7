#pragma once
// The effect-command task (4, 5): the one task node that plays the game's visual effects. It
// receives every effect command (kind 3, sub-ids 0 to 71), keeps pooled effect instances under
// handles with category and total limits, priority eviction and a fading list, keeps unpooled
// instances for long-lived effects, runs the screen fade and the screen image drawn over every
// frame, the two ambient sound channels and the precipitation switches with their fades, and
// loads the effect data tables at its reset. A kept child of the graphics task.
#include <cstdint>
#include <map>
#include <vector>

#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Base/FadeTimer.h"
#include "Client/Base/StateTask.h"
#include "Client/Visual/Effects/ActorLights.h"
#include "Client/Visual/Effects/AmbientSoundChannel.h"
#include "Client/Visual/Effects/EffectDataTables.h"
#include "Client/Visual/Effects/EffectFamilies.h"
#include "Client/Visual/Effects/EffectGraphics.h"
#include "Client/Visual/Effects/EffectInstance.h"
#include "Client/Visual/Effects/EffectList.h"
#include "Client/Visual/Effects/PrecipitationField.h"

class CCameraTask;
class CGameCamera;
class IFileDataManager;
namespace qel2 {
class CDX9EffectDisplayList;
class CDX9GraphicsDevice;
} // namespace qel2

// Option bytes of the user option block the task reads.
constexpr int kEffectsOptionByte = 171;     // 1 = optional effects and fade-outs on
constexpr int kEffectCountOptionByte = 172; // total limit = 100 + this byte

// True when the effects option byte is 1 (any other value is off).
bool IsOptionalEffectsOn();

class CEffectCommandTask : public CStateTask, public IEffectCommandHost {
public:
    static constexpr uint32_t kPoolSize = 250;
    static constexpr uint32_t kFadingCap = 50;
    static constexpr float kReleaseFadeSeconds = 3.0f;
    static constexpr float kFieldFadeSeconds = 5.0f;
    static constexpr float kAmbientFadeSeconds = 5.0f;
    static constexpr int32_t kAnyCategory = 6;
    static constexpr uint32_t kLastHandle = 0xFFFFFFFEu;
    static constexpr int32_t kSoundA = 237;
    static constexpr int32_t kSoundB = 251;

    CEffectCommandTask();
    ~CEffectCommandTask() override;

    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;

    // Kind 0: 1 when the effect draw buffer was made and every table loaded, else 0.
    int Reset();
    // Subscribes the scene-transition fades under event group 12 (at the task-tree build).
    static void SubscribeEvents();
    // Dispatches an effect command; every command answers 1.
    int OnEffectCommand(S_TASK_MESSAGE& msg);

    // Pooled instances by handle.
    uint32_t CreateEffect(uint32_t definitionId, int32_t categoryId);
    CEffectInstance* FindEffect(uint32_t handle) const;
    void ReleaseEffect(uint32_t handle);
    void DestroyEffect(uint32_t handle);
    int MakeRoom(uint32_t priority, int32_t category);
    // Unpooled instances for long-lived effects, never counted or evicted.
    CEffectInstance* CreateEffectById(uint32_t definitionId);
    CEffectInstance* FindUnpooledEffect(CEffectInstance* instance) const;
    void DestroyUnpooledEffect(CEffectInstance* instance);
    int AddToDrawList(CEffectInstance* instance, int listIndex);

    void ApplyEffectCountOption();
    void ApplyEffectsOption();
    void StopAmbientEffects();

    // Screen fade and screen image.
    void FadeScreenIn(int red, int green, int blue, float duration, const S_TASK_MESSAGE& message);
    void FadeScreenOut(int red, int green, int blue, float duration, const S_TASK_MESSAGE& message);
    void ShowScreenImage(const CResourceRef& image, float centreX, float centreY, int32_t width, int32_t height,
                         float holdTime, float fadeTime);
    // IEffectCommandHost: both overlays over the finished frame; the zone entry's camera slot.
    void DrawScreenOverlays(qel2::CDX9GraphicsDevice* device) override;
    void SetCameraSlot(int32_t slot) override { m_nCameraSlot = slot; }
    void PlaceEffect(int32_t definition, int32_t category, const S_MATRIX44& world) override;
    bool BindEffectTexture(uint32_t index, qel2::CDX9GraphicsDevice* device) override
    {
        return m_EffectList.GetPrimitives().BindEffectTexture(index, device);
    }

    // Where the task's neighbours are (the program's by default; tests install their own).
    void SetFileDataManager(IFileDataManager* files) { m_pFiles = files; }
    void SetSounds(IEffectSounds* sounds) { m_pSounds = sounds; }
    void SetGraphics(IEffectGraphics* graphics) { m_pEngine = graphics; }
    void SetAttachments(IEffectAttachments* attachments) { m_pAttachments = attachments; }
    void SetFamilies(IEffectFamilies* families) { m_pFamilies = families; }
    // The model lookups the task's instances follow models through.
    IEffectAttachments& GetAttachments() const
    {
        return m_pAttachments ? *m_pAttachments : GetGameEffectAttachments();
    }
    void SetCameraTask(CCameraTask* cameras) { m_pCameras = cameras; }
    // The families the task drives (the render step draws their beams).
    IEffectFamilies& GetFamilies() const { return Families(); }

    // State the render module, the option pages and tests read.
    int32_t GetCameraSlot() const { return m_nCameraSlot; }
    int32_t GetTotalLimit() const { return m_nTotalLimit; }
    int32_t GetCategoryCount(int index) const { return index >= 0 && index < 6 ? m_anCategoryCounts[index] : 0; }
    uint32_t GetLastHandle() const { return m_nLastHandle; }
    void SetLastHandle(uint32_t handle) { m_nLastHandle = handle; }
    size_t GetLiveCount() const { return m_HandleMap.size(); }
    size_t GetFadingCount() const { return m_FadingList.size(); }
    size_t GetUnpooledCount() const { return m_UnpooledMap.size(); }
    size_t GetFreeCount() const;
    bool HasPool() const { return m_pPool != nullptr; }
    const std::map<uint32_t, CEffectInstance*>& GetHandleMap() const { return m_HandleMap; }
    const std::vector<CEffectInstance*>& GetFadingList() const { return m_FadingList; }
    const std::map<CEffectInstance*, CEffectInstance*>& GetUnpooledMap() const { return m_UnpooledMap; }
    const std::vector<CEffectInstance*>& GetDrawList(int i) const { return m_aDrawLists[i & 3]; }
    void ClearDrawList(int i) { m_aDrawLists[i & 3].clear(); }
    // The scene context that lights the effects (empty until a reset acquired it).
    const CResourceRef& GetSceneContextRef() const { return m_SceneContextRef; }
    CEffectDataTables& GetTables() { return m_Tables; }
    CActorLights& GetActorLights() { return m_ActorLights; }
    CEffectList& GetEffectList() { return m_EffectList; }
    const CAmbientSoundChannel& GetChannelA() const { return m_ChannelA; }
    const CAmbientSoundChannel& GetChannelB() const { return m_ChannelB; }
    int32_t IsVolumeHalved() const { return m_nVolumeHalved; }
    float GetStreakIntensity() const { return m_fStreakIntensity; }
    int32_t IsStreakOn() const { return m_nStreakOn; }
    float GetFlake1Intensity() const { return m_fFlake1Intensity; }
    int32_t IsFlake1On() const { return m_nFlake1On; }
    float GetFlake2Intensity() const { return m_fFlake2Intensity; }
    int32_t IsFlake2On() const { return m_nFlake2On; }
    // The three precipitation fields (streak, first flake, second flake) and whether each is
    // drawn: switched on or still fading.
    const CPrecipitationField& GetField(int index) const
    {
        return index == 0 ? static_cast<const CPrecipitationField&>(m_StreakField) : GetFlakeField(index);
    }
    const CStreakField& GetStreakField() const { return m_StreakField; }
    // The first (1) or second (2) flake field.
    const CFlakeField& GetFlakeField(int index) const { return index == 1 ? m_FlakeField1 : m_FlakeField2; }
    bool IsFieldDrawn(int index) const
    {
        if (index == 0)
            return m_nStreakOn || m_StreakFade.IsActive();
        if (index == 1)
            return m_nFlake1On || m_Flake1Fade.IsActive();
        return m_nFlake2On || m_Flake2Fade.IsActive();
    }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    int32_t IsFadeOn() const { return m_nFadeOn; }
    const CFadeTimer& GetFadeTimer() const { return m_FadeTimer; }
    const uint8_t* GetFadeColour() const { return m_abFadeColour; }
    int32_t IsImageOn() const { return m_nImageOn; }
    int32_t GetImagePhase() const { return m_nImagePhase; }
    // The image rectangle on a back buffer of width x height (left, top, right, bottom).
    void GetImageRect(uint32_t width, uint32_t height, int32_t rect[4]) const;
    qel2::CDX9EffectDisplayList* GetDrawBuffer() const { return m_pDrawBuffer; }

protected:
    // The pool's one block of records; null when it cannot be allocated.
    virtual CEffectInstance* AllocatePool(uint32_t count);

private:
    // What a reset made, let go (OnDestroy's releases without the render module message).
    void ReleaseResetState();
    void ReleasePooled(CEffectInstance* instance);
    void ReturnToFreeList(CEffectInstance* instance);
    // Releases a handle-map instance at once: count down, record freed, entry erased.
    void ReleaseLiveAtOnce(std::map<uint32_t, CEffectInstance*>::iterator it);
    CGameCamera* CurrentCamera() const;
    IEffectSounds& Sounds() const;
    IEffectGraphics& Engine() const;
    IEffectFamilies& Families() const;
    void UpdateField(CPrecipitationField& field, int32_t on, CFadeTimer& fade, float& intensity, float from,
                     float to, float dt, CGameCamera* camera);
    void StartStreak(float to);
    void PlayAmbient(CAmbientSoundChannel& play, int32_t sound, CAmbientSoundChannel& other);
    float AmbientVolume() const { return m_nVolumeHalved ? 0.5f : 1.0f; }
    void StartFlake(int32_t& on, float& from, float& to, CFadeTimer& fade, float intensity, bool wanted);
    void StartScreenFade(int red, int green, int blue, float duration, float to);
    void UpdateOverlays(float dt);
    void EndScreenImage();
    int RunSoundOrMusicCommand(const S_TASK_MESSAGE& msg);

    int32_t m_nCameraSlot = 7;
    CStreakField m_StreakField;
    int32_t m_nStreakOn = 0;
    float m_fStreakIntensity = 0.0f;
    CFadeTimer m_StreakFade;
    float m_fStreakFrom = 0.0f;
    float m_fStreakTo = 1.0f;
    CAmbientSoundChannel m_ChannelA;
    CAmbientSoundChannel m_ChannelB;
    int32_t m_nVolumeHalved = 0;
    CFlakeField m_FlakeField1;
    int32_t m_nFlake1On = 0;
    float m_fFlake1Intensity = 0.0f;
    CFadeTimer m_Flake1Fade;
    float m_fFlake1From = 0.0f;
    float m_fFlake1To = 1.0f;
    CFlakeField m_FlakeField2;
    int32_t m_nFlake2On = 0;
    float m_fFlake2Intensity = 0.0f;
    CFadeTimer m_Flake2Fade;
    float m_fFlake2From = 0.0f;
    float m_fFlake2To = 1.0f;

    // Screen fade.
    float m_fFadeAlpha = 0.0f;
    int32_t m_nFadeOn = 0;
    CFadeTimer m_FadeTimer;
    float m_fFadeFrom = 0.0f;
    float m_fFadeTo = 0.0f;
    uint8_t m_abFadeColour[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    // Screen image.
    int32_t m_nImageOn = 0;
    CFadeTimer m_ImageTimer;
    float m_fImageAlphaFrom = 0.0f;
    float m_fImageAlphaTo = 0.0f;
    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    int32_t m_nImageWidth = 0;
    int32_t m_nImageHeight = 0;
    CResourceRef m_ImageRef;
    float m_fImageFadeTime = 0.0f;
    float m_fImageHoldTime = 0.0f;
    int32_t m_nImagePhase = 0;

    qel2::CDX9EffectDisplayList* m_pDrawBuffer = nullptr;
    int32_t m_nDrawBufferMade = 0;
    CResourceRef m_SceneContextRef;
    int32_t m_nTotalLimit = 150;
    std::vector<CEffectInstance*> m_aDrawLists[4];
    CResourceRef m_TextureRef;
    std::map<uint32_t, CEffectInstance*> m_HandleMap;
    std::map<CEffectInstance*, CEffectInstance*> m_UnpooledMap;
    std::vector<CEffectInstance*> m_FadingList;
    CEffectInstance* m_pPool = nullptr;
    CEffectInstance* m_pFreeList = nullptr;
    int32_t m_anCategoryCounts[6] = {};
    uint32_t m_nLastHandle = 0;

    CEffectDataTables m_Tables;
    CActorLights m_ActorLights;
    CEffectList m_EffectList;
    IFileDataManager* m_pFiles = nullptr;
    IEffectSounds* m_pSounds = nullptr;
    IEffectGraphics* m_pEngine = nullptr;
    IEffectAttachments* m_pAttachments = nullptr;
    IEffectFamilies* m_pFamilies = nullptr;
    CCameraTask* m_pCameras = nullptr;
};

extern CEffectCommandTask g_EffectCommandTask;

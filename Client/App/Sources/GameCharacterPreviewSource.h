#pragma once
// What the character preview task and the character select window take from the program: the
// account's slots and characters from the game state, the preview actors' models through the
// actor task, the select scene through the graphics, environment and camera tasks.
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"

#include <map>

class CGameCharacterPreviewSource : public ICharacterPreviewSource {
public:
    uint32_t GetSlotCharacterId(int32_t slot) override;
    int32_t GetSlotOrderValue(int32_t slot) override;
    int32_t CountSlotCharacters() override;
    bool HasCharacter(uint32_t id) override;
    bool GetListedCharacter(uint32_t id, S_LISTED_CHARACTER& out) override;
    bool GetCharacterPlace(uint32_t id, uint32_t& location, uint32_t& number) override;
    bool FindMapName(int32_t map, std::wstring& name) override;

    void ClearGameState() override;
    void ResetSelection() override;
    void RemoveSpecialActor(int32_t slot) override;
    void SetOwnPlayerId(uint32_t id) override;

    void SetSceneLoadedMessage(const S_TASK_MESSAGE& msg) override;
    void ResetSceneEvents() override;
    void ActivateSceneTasks() override;
    void SetSceneLightAzimuth(float azimuth) override;
    float GetRequestTimeoutSeconds() override;
    int32_t RandomInt(int32_t n) override;

    bool SetUpSlotPreview(int32_t slot) override;
    void RemovePreviewActor(uint32_t actorId) override;
    void PlaceActor(uint32_t actorId, const S_SCENE_PLACE& place) override;
    void PlaceAndFadeIn(uint32_t actorId, const S_SCENE_PLACE& place) override;
    void SetTargetOpacity(uint32_t actorId, float opacity) override;
    float GetOpacity(uint32_t actorId) override;
    void PlayMotion(uint32_t actorId, int32_t motion, int32_t a, int32_t b, int32_t c) override;
    void MoveTowardCamera(uint32_t actorId, float distance) override;
    void UpdateMotionControllers(float seconds) override;

    // The make scene's characters (GameCharacterPreviewSource_Look.cpp).
    int32_t GetLookValue(uint32_t actorId, int32_t field) override;
    void SetLookValue(uint32_t actorId, int32_t field, int32_t value) override;
    bool CopyFamilyName(uint32_t actorId, wchar_t* dest, int capacity) override;
    bool CopyGivenName(uint32_t actorId, wchar_t* dest, int capacity) override;
    bool CopyName(uint32_t actorId, wchar_t* dest, int capacity) override;
    void SetCharacterName(uint32_t actorId, const wchar_t* family, const wchar_t* given) override;
    void ResetMakeActor(uint32_t actorId) override;
    bool HasModel(uint32_t actorId) override;
    void ReleaseModel(uint32_t actorId) override;
    void CreateModel(uint32_t actorId) override;
    bool GetModelPose(uint32_t actorId, S_MODEL_POSE& pose) override;
    void SetModelPose(uint32_t actorId, const S_MODEL_POSE& pose) override;
    void SetModelScale(uint32_t actorId, float scale) override;
    float GetTargetOpacity(uint32_t actorId) override;
    void SetOpacity(uint32_t actorId, float current, float target) override;
    void RefreshLookParts(uint32_t actorId) override;
    void RotateModel(uint32_t actorId, float radians) override;
    int32_t GetVoiceSoundId(uint32_t actorId, int32_t sample, int32_t voice) override;
    void PlaySoundAtCamera(int32_t soundId, int32_t count, float volume) override;
    bool FindOrCreateMakeActor(uint32_t actorId) override;
    void SetPulse(uint32_t actorId, bool on, float period, float offset, float strength) override;
    bool IsPulseOn(uint32_t actorId) override;
    void SetTint(uint32_t actorId, bool on, const float* rgba) override;
    void MoveCameraToMakePoint(const S_TASK_MESSAGE& arrived) override;

private:
    struct S_FADE {
        float fCurrent;
        float fTarget;
    };
    // The preview models' fades, stepped once per frame.
    std::map<uint32_t, S_FADE> m_Fades;
    uint32_t m_nSteppedAt = 0;
};

// Installs the source for the preview task and the select window (and removes it again).
void InstallGameCharacterPreviewSource();
void RemoveGameCharacterPreviewSource();
// Installs the preview task's camera modes as the character cameras' stages (and removes them).
void InstallGameCharacterMakeStages();
void RemoveGameCharacterMakeStages();

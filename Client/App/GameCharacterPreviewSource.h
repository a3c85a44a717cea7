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
    void SetSceneTimeOfDay(float value) override;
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

#pragma once
// What the character preview task and the character-select window ask of the game state, the
// actors and the scene around them. The program installs its source at game set-up (over the game
// state, the graphics task and the actor models); tests install fakes; the defaults answer
// "nothing there": no slots, no characters, no actors.
#include "Client/Base/TaskMessage.h"

#include <cstdint>
#include <string>

// A place in the character scene: the ground position before the terrain height is applied, and
// the index (0 to 179) of the facing in the shared table of ground directions.
struct S_SCENE_PLACE {
    float x;
    float y;
    float z;
    int32_t nFacing;
};

// The look attributes of a character in the make scene, read and written one at a time.
enum ELookField : int32_t {
    LOOK_SEX = 0,
    LOOK_BODY_TYPE,
    LOOK_PART9,      // item word of equipment entry 9
    LOOK_COLOUR9,    // second word of equipment entry 9
    LOOK_PART8,      // item word of equipment entry 8
    LOOK_PART8B,     // the second style of entry 8's part
    LOOK_COLOUR8,
    LOOK_COLOUR10,
    LOOK_TONE,
    LOOK_VOICE,
    LOOK_SHAPE,
    LOOK_HEIGHT_SLIDER,
    LOOK_HEIGHT_SCALE,   // the model scale in percent
    LOOK_BIRTH_MONTH,
    LOOK_BIRTH_DAY,
    LOOK_FIELD_COUNT
};

// A model's position and direction (w kept as the model has it).
struct S_MODEL_POSE {
    float afPosition[4];
    float afDirection[4];
};

// What the select window shows of a listed character.
struct S_LISTED_CHARACTER {
    std::wstring name;
    // The family part of the name, terminated, in the preview task's 8-unit buffer form.
    wchar_t szFamily[8];
};

class ICharacterPreviewSource {
public:
    virtual ~ICharacterPreviewSource() = default;

    // ---- The account's character slots (0 to 2) ----
    virtual uint32_t GetSlotCharacterId(int32_t /*slot*/) { return 0; }
    virtual int32_t GetSlotOrderValue(int32_t /*slot*/) { return 0; }
    virtual int32_t CountSlotCharacters() { return 0; }
    // A player character with this id exists (looked up without the replay id mapping).
    virtual bool HasCharacter(uint32_t /*id*/) { return false; }
    // The character listed under the id (the replay's recorded player id stands for the own
    // player): its name and family part; false when there is none.
    virtual bool GetListedCharacter(uint32_t /*id*/, S_LISTED_CHARACTER& /*out*/) { return false; }
    // The character's location code and the number kept right after it; false without one.
    virtual bool GetCharacterPlace(uint32_t /*id*/, uint32_t& /*location*/, uint32_t& /*number*/) { return false; }
    // Column 0 of the map-name table's row for the map; false when the table or the row is missing.
    virtual bool FindMapName(int32_t /*map*/, std::wstring& /*name*/) { return false; }

    // ---- The game state ----
    virtual void ClearGameState() {}
    virtual void ResetSelection() {}
    virtual void SetPreviewSceneFlag() {}
    virtual void RemoveSpecialActor(int32_t /*slot*/) {}
    virtual void SetOwnPlayerId(uint32_t /*id*/) {}

    // ---- The scene ----
    // The message the graphics task posts when the scene it was asked to load is ready.
    virtual void SetSceneLoadedMessage(const S_TASK_MESSAGE& /*msg*/) {}
    virtual void ResetSceneEvents() {}
    // The environment, field and actor tasks switched on for the scene.
    virtual void ActivateSceneTasks() {}
    // The scene's light paths rebuilt with one azimuth (radians) for every hour, after the area
    // entry that loaded the scene built them from the hourly azimuth table.
    virtual void SetSceneLightAzimuth(float /*azimuth*/) {}
    // The current scene set-up kept as the defaults of the scenes that follow.
    virtual void KeepSceneDefaults() {}
    // The application's request time-out.
    virtual float GetRequestTimeoutSeconds() { return 30.0f; }
    // One number of the shared random sequence, 0..n.
    virtual int32_t RandomInt(int32_t n);

    // ---- Preview actors ----
    // Makes preview actor 32 + slot from the slot's character (look, body, set-up motion);
    // false when the slot's character is missing.
    virtual bool SetUpSlotPreview(int32_t /*slot*/) { return false; }
    // Releases the actor's model and removes it (never the own player).
    virtual void RemovePreviewActor(uint32_t /*actorId*/) {}
    virtual void PlaceActor(uint32_t /*actorId*/, const S_SCENE_PLACE& /*place*/) {}
    // Places the model at once with opacity 0 and lets it fade in.
    virtual void PlaceAndFadeIn(uint32_t /*actorId*/, const S_SCENE_PLACE& /*place*/) {}
    virtual void SetTargetOpacity(uint32_t /*actorId*/, float /*opacity*/) {}
    // The model's current opacity; -1 without a model.
    virtual float GetOpacity(uint32_t /*actorId*/) { return -1.0f; }
    virtual void PlayMotion(uint32_t /*actorId*/, int32_t /*motion*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {}
    // Moves the model by the distance toward the current camera's eye.
    virtual void MoveTowardCamera(uint32_t /*actorId*/, float /*distance*/) {}
    virtual void UpdateMotionControllers(float /*seconds*/) {}

    // ---- The make scene's characters (HasCharacter finds them) ----
    // The field's effective value (the override copy while the override is on); 0 without the
    // character.
    virtual int32_t GetLookValue(uint32_t /*actorId*/, int32_t /*field*/) { return 0; }
    // Writes the field's own value (cut to the field's width).
    virtual void SetLookValue(uint32_t /*actorId*/, int32_t /*field*/, int32_t /*value*/) {}
    // The name's family part, given part and whole text into a destination of capacity units (at
    // most capacity - 1 units and a terminator); false and an empty text without the character.
    virtual bool CopyFamilyName(uint32_t /*actorId*/, wchar_t* dest, int capacity) { return EmptyText(dest, capacity); }
    virtual bool CopyGivenName(uint32_t /*actorId*/, wchar_t* dest, int capacity) { return EmptyText(dest, capacity); }
    virtual bool CopyName(uint32_t /*actorId*/, wchar_t* dest, int capacity) { return EmptyText(dest, capacity); }
    // The name from a family part and a given part (the character name record's rule).
    virtual void SetCharacterName(uint32_t /*actorId*/, const wchar_t* /*family*/, const wchar_t* /*given*/) {}
    // Move speed 0, the set-up state word, action and path ended.
    virtual void ResetMakeActor(uint32_t /*actorId*/) {}
    virtual bool HasModel(uint32_t /*actorId*/) { return false; }
    // The visual holder releases the model (no fade) / creates it again from the character.
    virtual void ReleaseModel(uint32_t /*actorId*/) {}
    virtual void CreateModel(uint32_t /*actorId*/) {}
    virtual bool GetModelPose(uint32_t /*actorId*/, S_MODEL_POSE& /*pose*/) { return false; }
    virtual void SetModelPose(uint32_t /*actorId*/, const S_MODEL_POSE& /*pose*/) {}
    virtual void SetModelScale(uint32_t /*actorId*/, float /*scale*/) {}
    // The opacity the model fades toward; 1 without a model.
    virtual float GetTargetOpacity(uint32_t /*actorId*/) { return 1.0f; }
    virtual void SetOpacity(uint32_t /*actorId*/, float /*current*/, float /*target*/) {}
    // When the look data table is loaded, the model's parts of equipment slots 2, 9 and 10 are
    // made again from the character.
    virtual void RefreshLookParts(uint32_t /*actorId*/) {}
    // Turns the model's direction about the vertical axis.
    virtual void RotateModel(uint32_t /*actorId*/, float /*radians*/) {}
    // The sound id of a voice sample as the model gives it; 0 for none.
    virtual int32_t GetVoiceSoundId(uint32_t /*actorId*/, int32_t /*sample*/, int32_t /*voice*/) { return 0; }
    virtual void PlaySoundAtCamera(int32_t /*soundId*/, int32_t /*count*/, float /*volume*/) {}
    // Finds or makes the player character with the id; false when there is none.
    virtual bool FindOrCreateMakeActor(uint32_t /*actorId*/) { return false; }
    // The model's highlight: a pulse (period, offset, strength) and a tint colour.
    virtual void SetPulse(uint32_t /*actorId*/, bool /*on*/, float /*period*/, float /*offset*/, float /*strength*/) {}
    virtual bool IsPulseOn(uint32_t /*actorId*/) { return false; }
    virtual void SetTint(uint32_t /*actorId*/, bool /*on*/, const float* /*rgba*/) {}
    // Starts the first game camera's move to the make point; the message is sent on arrival.
    virtual void MoveCameraToMakePoint(const S_TASK_MESSAGE& /*arrived*/) {}

protected:
    static bool EmptyText(wchar_t* dest, int capacity)
    {
        if (dest != nullptr && capacity > 0)
            dest[0] = 0;
        return false;
    }
};

// The source in force; never null.
ICharacterPreviewSource& GetCharacterPreviewSource();
// Installs the source (null restores the default); returns the previous one.
ICharacterPreviewSource* SetCharacterPreviewSource(ICharacterPreviewSource* pSource);

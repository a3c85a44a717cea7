#pragma once
// The character preview task (14, 0): runs the character-select scene between world selection and
// the world. Kind-2 commands set its state and run that state's step once; kind-3 messages are
// operations that leave the state alone. It keeps the slot characters as child tasks, asks the
// request router for the character list, deletion and world entry, tells the main-menu panel and
// the select window what happened, and moves the root task on into the world. In the make scene
// it holds the make actor, the preset the user chose, whose look the make windows read and
// change through the look operations (CharacterPreviewTask_Look.cpp).
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/StateTask.h"

class CCharacterPreviewTask : public CStateTask {
public:
    static constexpr int32_t kNoSlot = 3;
    static constexpr int32_t kSlotCount = 3;
    static constexpr int kFamilyUnits = 8;
    // The select scene: zone 998, variant 2.
    static constexpr int32_t kSelectZone = 998;
    static constexpr int32_t kSelectVariant = 2;
    // The make scene: zone 998, variant 1, lit along its own fixed azimuth (radians); the select
    // scene's is 0.
    static constexpr int32_t kMakeVariant = 1;
    static constexpr float kMakeLightAzimuth = 5.532694f;
    // The game-state command and text of a character list that never came.
    static constexpr int32_t kTimeoutState = 46;
    static constexpr int32_t kTimeoutText = 90010;

    enum : int32_t {
        PREVIEW_OP_SELECT = 0,        // slot
        PREVIEW_OP_DELETE_ASKED = 1,  // the delete dialog opens
        PREVIEW_OP_DELETE = 2,        // the typed name (wide text)
        PREVIEW_OP_DELETE_REPLY = 3,
        PREVIEW_OP_ENTER_WORLD = 4,
        PREVIEW_OP_HOVER_PRESET = 5,      // preset number
        PREVIEW_OP_HIGHLIGHT_PRESET = 6,  // preset number
        PREVIEW_OP_CHOOSE_PRESET = 7,     // preset number
        PREVIEW_OP_STRIP_PART8 = 8,
        PREVIEW_OP_STRIP_PART8B = 9,
        PREVIEW_OP_STRIP_PART9 = 10,
        PREVIEW_OP_STRIP_PRESETS = 11,
        PREVIEW_OP_CAMERA_ARRIVED = 12,   // the camera stands at the make point
        PREVIEW_OP_CREATE = 13,
        PREVIEW_OP_SELECT_CAMERA_2 = 15,
        PREVIEW_OP_SELECT_CAMERA_1 = 16,
        PREVIEW_OP_CREATE_REPLY = 14,
        PREVIEW_OP_TO_WORLD = 17,     // the own player stands in the world: walk out
        PREVIEW_OP_REFRESH_LOOK = 18, // actor id
        PREVIEW_OP_BODY_PRESET = 19,  // preset number
    };
    enum : int16_t {
        PREVIEW_STATE_LOAD_MAKE = 27,
        PREVIEW_STATE_PICKING = 36,       // the preset picker takes input
        PREVIEW_STATE_CHOSEN_GONE = 37,   // the chosen preset faded out of the row
        PREVIEW_STATE_MAKING = 38,
        PREVIEW_STATE_VARIANT_STRIP = 42,  // source actor, strip, count
        PREVIEW_STATE_PRESET_STRIP = 43,
    };
    // The variant strips: which attribute the extra preview actors show.
    enum : int32_t {
        STRIP_PART9 = 0,
        STRIP_PART8 = 1,
        STRIP_PART8B = 2,
        STRIP_COUNT = 3,
    };
    // The variant actors 4096 to 4113 stand in the strips.
    static constexpr uint32_t kFirstVariantActor = 4096;
    static constexpr int32_t kVariantActorCount = 18;
    // The actor-task commands that carry a look change to the model.
    enum : int32_t {
        ACTOR_LOOK_PART9 = 9,
        ACTOR_LOOK_PART8 = 10,
        ACTOR_LOOK_COLOUR9 = 11,
        ACTOR_LOOK_COLOUR8 = 12,
        ACTOR_LOOK_COLOUR10 = 13,
        ACTOR_LOOK_SHAPE = 15,
    };
    // The make panel's command that shows a choice page, and its window id; the preset picker's.
    static constexpr int32_t kMakePanelId = 0x40011;
    static constexpr int32_t kPresetPickerId = 0x40025;
    static constexpr int32_t kShowChoicePage = 0x50039;
    // Voice samples run 24, 25, 1, 2, ... 25, 1, ...
    static constexpr int32_t kFirstVoiceSample = 24;
    static constexpr int32_t kLastVoiceSample = 25;
    static constexpr float kVoiceVolume = 30.0f;
    enum : int32_t {
        REQUEST_CHARACTER_LIST = 3077,
        REQUEST_CREATE_CHARACTER = 3079,
        REQUEST_DELETE_CHARACTER = 3080,
        REQUEST_ENTER_WORLD = 3081,
    };

    CCharacterPreviewTask();

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;
    // No slot selected and no family name: the state before any character list.
    void ForgetAccount();

    int32_t GetSelectedSlot() const { return m_nSelectedSlot; }
    int32_t GetPendingDeleteSlot() const { return m_nPendingDeleteSlot; }
    int32_t GetHighlightedPreset() const { return m_nHighlightedPreset; }
    bool HasListTimeout() const { return m_hTimeout != nullptr; }

    // The family part shared by the account's characters (the select window fills it).
    const wchar_t* GetFamilyNameBuffer() const { return m_szFamilyName; }
    wchar_t* GetFamilyNameBuffer() { return m_szFamilyName; }
    void ClearFamilyName() { m_szFamilyName[0] = 0; }

    // ---- The make actor's look (0 from the getters without the make actor; the setters
    // ignore values outside their ranges) ----
    int32_t GetMakeActorId() const { return m_nMakeActorId; }
    void SetMakeActorId(int32_t id) { m_nMakeActorId = id; }
    // The stages the character cameras frame the make actor by.
    int32_t GetMakeCameraMode() const { return m_nMakeCameraMode; }
    int32_t GetSelectCameraMode() const { return m_nSelectCameraMode; }
    // The preset number (1 to 8) of the make actor's sex and body type; 9 when none has them.
    int32_t GetBodyPresetIndex();
    int32_t GetLookPart9();
    void SetLookPart9(int32_t value);         // 1 to 18
    int32_t GetLookColour9();
    void SetLookColour9(int32_t value);       // 1 to 12
    int32_t GetLookPart8();
    void SetLookPart8(int32_t value);         // 1 to 8
    int32_t GetLookPart8B();
    void SetLookPart8B(int32_t value);        // 1 to 8
    int32_t GetLookColour8();
    void SetLookColour8(int32_t value);       // 1 to 10
    int32_t GetLookColour10();
    void SetLookColour10(int32_t value);      // 1 to 8
    int32_t GetVoiceType();
    void SetVoiceType(int32_t value);         // 1 to 8
    int32_t GetShapeSlider();
    int16_t GetShapeSliderSigned();           // the slider's signed 16-bit form
    void SetShapeSlider(int32_t value);       // 0 to 100
    int32_t GetHeightSlider();
    void SetHeightSlider(int32_t value);      // any value; the model scale follows
    int32_t GetLookTone();
    void SetLookTone(int32_t value);          // any byte
    // Choice 1 to 8 of the offered tones; 0 for a tone not offered. The setter stores tone 0 for
    // any other choice.
    int32_t GetLookToneChoice();
    void SetLookToneChoice(int32_t choice);
    int32_t GetBirthMonth();
    void SetBirthMonth(int32_t value);
    int32_t GetBirthDay();
    void SetBirthDay(int32_t value);
    // The name's family part into a destination of capacity units (at most capacity - 1 and a
    // terminator), the given part likewise (at most 21 units), the whole name likewise.
    bool GetFamilyName(wchar_t* dest, int capacity);
    bool GetGivenName(wchar_t* dest, int capacity);
    bool GetName(wchar_t* dest, int capacity);
    void SetName(const wchar_t* family, const wchar_t* given);
    // Sets the voice and plays the next sample of it.
    void PreviewVoice(int32_t value);
    // Sex, body type and height scale of preset n (0 for a number outside 1..8), the model made
    // again with the height slider kept.
    void ApplyBodyPreset(int32_t preset);
    // Sends this task the body preset operation at once.
    void RequestBodyPreset(int32_t preset);
    // The make actor's whole look from its own preset row.
    void ApplyPreset();
    // The parts of slots 2, 9 and 10 made again on the actor's model.
    void RefreshLookParts(uint32_t actorId);
    void RotatePreview(float radians);
    void SetPreviewHidden(bool hidden);
    // Posts the variant strip state when the source actor exists.
    void RequestVariantStrip(uint32_t sourceActor, int32_t strip, int32_t count);
    int32_t GetVoiceSample() const { return m_nSampleNumber; }

private:
    void RunStep(const S_TASK_MESSAGE& msg);
    void RunOperation(const S_TASK_MESSAGE& msg);
    // The make scene's steps and operations (CharacterPreviewTask_Make.cpp); false for others.
    bool RunMakeStep(const S_TASK_MESSAGE& msg);
    bool RunMakeOperation(const S_TASK_MESSAGE& msg);
    static bool InRangeOfPresets(int32_t preset);
    void HoverPreset(int32_t preset);
    void HighlightPreset(int32_t preset);
    void ChoosePreset(int32_t preset);
    void SelectSlot(int32_t slot);
    void RequestDelete(const wchar_t* name);
    void OnDeleteReply(int32_t result);
    void RequestEnterWorld();
    void OnEnterWorldReply(int32_t result);
    void RequestList(int16_t replyState, TaskPayloadWord argument);
    void CancelListTimeout();
    void CreateSlotTasks();
    void Activate(float lightAzimuth);
    void PostState(int16_t state, TaskPayloadWord word0 = 0);
    void SendPanel(int32_t command, TaskPayloadWord word0 = 0, TaskPayloadWord result = 0);
    void PostRoot(int16_t command, TaskPayloadWord word0 = 0);
    void ToGameStateError(int32_t result);
    uint32_t GetSelectedCharacter() const;
    // The make actor's id when it exists, else 0.
    uint32_t FindMakeActor() const;
    int32_t GetMakeValue(int32_t field) const;
    void PostActorCommand(int32_t command, TaskPayloadWord a, TaskPayloadWord b = 0, TaskPayloadWord c = 0);
    void ShowVariantStrip(int32_t strip);
    void BuildVariantStrip(uint32_t sourceActor, int32_t strip, int32_t count);
    void BuildPresetStrip();
    // A strip actor made ready: model released, the values copied, the model made again and
    // placed at the make point with the set-up motion.
    void RemakeStripActor(uint32_t actorId);
    void PostChoicePage(int32_t page, uint8_t delay);

    int32_t m_nSelectedSlot = kNoSlot;
    int32_t m_nPendingDeleteSlot = kNoSlot;
    CDelayedMessageTask::Handle m_hTimeout = nullptr;
    wchar_t m_szFamilyName[kFamilyUnits] = {};
    int32_t m_nMakeActorId = 0;
    int32_t m_nHighlightedPreset = 0;
    int32_t m_nSampleNumber = 0;
    uint8_t m_uLastVoice = 0;
    int32_t m_nMakeCameraMode = 0;
    int32_t m_nSelectCameraMode = 0;
};

extern CCharacterPreviewTask g_CharacterPreviewTask;

#pragma once
// The make scene's characters: task (14, n) keeps preset character n (1 to 8) in its place of
// the row, dressed in its preset row; the chosen one fades out, reappears at the make point and
// becomes the make actor. Tasks (14, 4096) to (14, 4113) keep the variant actors of the strips.
#include "Client/UI/Windows/CharacterPreview/PreviewActorTask.h"

class CPresetCharacterTask : public CPreviewActorTask {
public:
    static constexpr int32_t kIdleMotion = 320;
    enum : int32_t {
        PRESET_OP_CHOSEN = 3,
    };
    enum : int16_t {
        PRESET_STATE_STANDING = 5,
        PRESET_STATE_FADING_OUT = 6,
        PRESET_STATE_AT_MAKE_POINT = 7,
        PRESET_STATE_SHOWN = 8,
    };

    // Preset number 1 to 8.
    explicit CPresetCharacterTask(int32_t preset);

    static S_TASK_ADDRESS AddressOf(int32_t preset);

    uint32_t GetActorId() const override { return static_cast<uint32_t>(GetAddress().nId); }
    int32_t GetIdleMotion() override { return kIdleMotion; }
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int32_t GetPresetIndex() const { return m_nPresetIndex; }

private:
    void SetUp();
    void RunStep();
    void SendState(int16_t state);

    int32_t m_nPresetIndex;
};

class CVariantCharacterTask : public CPreviewActorTask {
public:
    explicit CVariantCharacterTask(int32_t id) : CPreviewActorTask(kTaskClassCharacterPreview, id) {}

    static S_TASK_ADDRESS AddressOf(int32_t id) { return S_TASK_ADDRESS{kTaskClassCharacterPreview, id}; }

    uint32_t GetActorId() const override { return static_cast<uint32_t>(GetAddress().nId); }
    void UpdateState() override {}
    // Kind 0 makes sure the variant actor exists.
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
};

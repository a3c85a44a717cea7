#pragma once
// A character of the account standing in the select scene: task (14, 1000 + slot) keeps preview
// actor 32 + slot, made from the slot's character, moves it between the row and the selected
// place by fading out and in, and walks it toward the camera when it goes into the world.
#include "Client/UI/Windows/CharacterPreview/PreviewActorTask.h"

class CSlotCharacterTask : public CPreviewActorTask {
public:
    static constexpr int32_t kFirstTaskId = 1000;
    static constexpr uint32_t kFirstActorId = 32;
    static constexpr int32_t kNoPosition = 4;
    static constexpr float kWalkSpeed = 200.0f;

    enum : int32_t {
        SLOT_OP_MOVE = 1,      // {position, immediate flag}
        SLOT_OP_DELETING = 2,  // the delete dialog opens: nothing to do
    };
    enum : int16_t {
        SLOT_STATE_STANDING = 1,
        SLOT_STATE_FADING_OUT = 2,
        SLOT_STATE_FADING_IN = 3,
        SLOT_STATE_WALKING = 4,
    };

    explicit CSlotCharacterTask(int32_t slot);

    static S_TASK_ADDRESS AddressOf(int32_t slot);

    uint32_t GetActorId() const override;
    // 320 or 321, chosen anew at each call.
    int32_t GetIdleMotion() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int32_t GetSlot() const { return m_nSlot; }
    int32_t GetPosition() const { return m_nPosition; }

private:
    void Move(int32_t position, bool immediate);
    void RunStep();
    void SendState(int16_t state);

    int32_t m_nSlot;
    int32_t m_nPosition = kNoPosition;
};

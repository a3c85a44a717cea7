#pragma once
// The player controller's entry points for the server's movement records of category 133 and
// their category-6 replies. Each operation finds the actor the record names and moves it; what a
// record changes of the own player's controls comes with the player control, so for now the own
// player is moved like any other character and the records that only steer the controls are
// accepted without effect.
#include <cstdint>

#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category6.h"

class CGameStateTask;
class CActor;
class CPendingRequests;

class CPlayerController {
public:
    explicit CPlayerController(CGameStateTask& gameState) : m_GameState(gameState) {}

    // The actor of a 16-bit index (0 above 4000), through the game state's index table.
    CActor* FindActorByIndex(uint32_t index) const;

    // Turns, reference positions, steps and chases of characters (1, 2, 10 to 14, 22).
    void ApplyCharacterNotice(int32_t notice, uint32_t index, const int32_t point[3], const int16_t offset[3],
                              uint8_t heading, uint8_t stepDirection, int32_t stepTurn, uint16_t stepLength);
    void TurnActor(const S_NTF_133_1& record);
    void SetActorReference(const S_NTF_133_2& record);
    void PlaceActor(const S_NTF_133_3& record);
    void MoveActorTo(const S_NTF_133_7& record);
    void SlideActorTo(const S_NTF_133_8& record);
    void RunActorTo(const S_NTF_133_9& record);
    void ApplyStep10(const S_NTF_133_10& record);
    void ApplyStep11(const S_NTF_133_11& record);
    void ApplyStep12(const S_NTF_133_12& record);
    void ApplyStep13(const S_NTF_133_13& record);
    void ApplyStep14(const S_NTF_133_14& record);
    void SetActorPosition(const S_NTF_133_22& record);
    void SetActorRate(const S_NTF_133_25& record);
    void SetActorFollowTarget(const S_NTF_133_130& record);
    // Engage toward an actor or a point, and the short slide.
    void ApplyActorTowardActor(const S_NTF_133_15& record);
    void ApplyActorMove16(const S_NTF_133_16& record);
    void ApplyActorStep17(const S_NTF_133_17& record);

    // Replies: the request's pending record is taken and removed; with status 1 the queried
    // character moves. A serial that is not pending does nothing.
    void DropMoveReply(uint16_t serial);
    void ApplyRelativePositionReply(const S_RES_6_26& record);
    void ApplyAbsolutePositionReply(const S_RES_6_48& record);
    void ApplyPathReply(const S_RES_6_128& record);

    // The object the own player is linked to: notices for it are ignored by the steps.
    int32_t GetLinkedObjectId() const { return m_nLinkedObjectId; }

private:
    CPendingRequests* Pending() const;
    // Takes and removes the pending record of a serial: the queried actor id, or false.
    bool TakePending(uint16_t serial, uint32_t& actorId);

    CGameStateTask& m_GameState;
    int32_t m_nLinkedObjectId = 0;
};

#pragma once
// The target, fight and item offer requests of the request router (group 22), the window opener
// they share, and the re-report of a moving target's position that the player control runs.
#include <cstdint>

class CGameStateTask;
class CNetRequestTask;

// What the target call asks of the own party: the party slot of a member, and the time of the
// last call (the call is refused within two seconds of the one before). The default asks the
// game state's party manager.
class IPartyTargetCall {
public:
    virtual int32_t GetMemberSlot(uint32_t actorId) = 0;
    // False when no call time is kept (a call then goes out at once).
    virtual bool GetLastCallTime(uint32_t& ms) = 0;
    virtual void SetLastCallTime(uint32_t ms) = 0;

protected:
    ~IPartyTargetCall() = default;
};

// Installs the party side (null: the fallback); returns the one installed before, null for the
// fallback.
IPartyTargetCall* InstallPartyTargetCall(IPartyTargetCall* party);
IPartyTargetCall& GetPartyTargetCall();

// The player controller's refresh of a target whose id has both top bits set: when the target
// moved more than 10 units from its recorded position, request 20/1 reports the new position;
// otherwise (or when that request could not be sent) the recorded position stays.
void RefreshTargetPosition(CNetRequestTask& router, CGameStateTask& gameState);

constexpr uint32_t kMovingTargetBits = 0xC0000000u;
constexpr float kTargetReportDistance = 10.0f;
constexpr uint32_t kTargetCallIntervalMs = 2000;
// Sub-id of the effect command that marks a called target.
constexpr int32_t kTargetCallCommand = 40;
// The player control's command that opens a window of a type.
constexpr int32_t kOpenWindowCommand = 11;

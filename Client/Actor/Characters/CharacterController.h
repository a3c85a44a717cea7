#pragma once
// What characters and object actors call on their action controller (the controller that plays
// their actions, rests and idle motions). Characters and object actors of kinds 13 to 15 hold
// one; an actor without one skips every call. Tests may give actors a controller of their own.
#include <cstdint>

class IMotionListener;

class IActionController {
public:
    virtual ~IActionController() = default;

    virtual void Update(float /*dt*/) {}
    // Group or motion id of the marker (which 0, or the head without a marker), the head (1) or
    // the queue tail (3); 0 when none.
    virtual int32_t GetGroup(int32_t /*which*/) const { return 0; }
    virtual int32_t GetId(int32_t /*which*/) const { return 0; }
    virtual int32_t Play(int32_t /*group*/, int32_t /*id*/, int32_t /*mode*/, int32_t /*flags*/) { return 0; }
    virtual void PlayRest(int32_t /*mode*/, int32_t /*flag*/) {}
    virtual void PlayIdle() {}
    // Plays the move motion of a move group (id 8); 0 without a controller that moves.
    virtual int32_t PlayMove(int32_t /*group*/) { return 0; }
    virtual void ClearQueue() {}
    virtual void Reset() {}
    virtual void OnStateChange(uint32_t /*oldWord*/, uint32_t /*newWord*/) {}
    virtual void StartReviveFade() {}
    // The listener a model's motion controller reports its events to; null when none.
    virtual IMotionListener* GetMotionListener() { return nullptr; }
};

#pragma once
// A target record: the actor the player selected (the current target) or the one chosen for a
// pending action (the second target), as the game state holds them. Set classifies the id; the
// position and distance are refreshed from the actor map by whoever holds the record.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

enum ETargetType : int32_t {
    TARGET_TYPE_NONE = 0,
    TARGET_TYPE_CHARACTER = 1,
    TARGET_TYPE_OBJECT = 2,
    TARGET_TYPE_KIND13_15 = 3, // an actor of the id classes 324 to 326
};

struct S_TARGET {
    int32_t nId = 0;
    int32_t nType = TARGET_TYPE_NONE;
    int32_t nEngaged = 0;            // 1 while the own player attacks this target
    float afPosition[3] = {0.0f, 0.0f, 0.0f};
    float fDistance = 0.0f;          // horizontal distance from the own player at the last refresh
    float fTimer = -1.0f;            // seconds until the target's model is refreshed; -1 idle

    // Id, type and engaged word 0, timer idle; the position and distance stay.
    void Clear();
    // Stores an id and classifies it: a character id is type 1 (timer 1.5), an object id
    // type 2, an id of the classes 324 to 326 type 3; any other id clears the record.
    void Set(int32_t id);
    // Puts a whole-unit position back. Only an object of id class 330 keeps a position of its own
    // (the point of its block aimed at); true when it was stored. Any other target's position is
    // its actor's: nothing is stored, and the holder refreshes it from the actor.
    bool SetPosition(int32_t x, int32_t y, int32_t z);
    S_VECTOR4 GetPositionVec4() const { return {afPosition[0], afPosition[1], afPosition[2], 1.0f}; }
};

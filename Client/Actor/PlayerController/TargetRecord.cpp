/*
 * Sorts an actor id into a target type and sets the id, type and refresh timer together.
 */
#include "Client/Actor/PlayerController/TargetRecord.h"

#include "Client/Actor/ActorIds.h"

void S_TARGET::Clear()
{
    nId = 0;
    nType = TARGET_TYPE_NONE;
    nEngaged = 0;
    fTimer = -1.0f;
}

void S_TARGET::Set(int32_t id)
{
    const uint32_t u = static_cast<uint32_t>(id);
    const uint32_t cls = GetActorIdClass(u);
    // A successful Set leaves nEngaged, position and distance as they were, so the previous
    // target's values remain until the caller renews them.
    if (id != 0 && IsCharacterId(id)) {
        nId = id;
        nType = TARGET_TYPE_CHARACTER;
        fTimer = 1.5f;
        return;
    }
    // Tested before the object rule, which excludes only class 336, so these ids end as type 3.
    if (cls >= 324 && cls <= 326) {
        nId = id;
        nType = TARGET_TYPE_KIND13_15;
        fTimer = -1.0f;
        return;
    }
    if (id < 0 && (u & 0xB0000000u) == 0xA0000000u && cls != 336) {
        nId = id;
        nType = TARGET_TYPE_OBJECT;
        fTimer = -1.0f;
        return;
    }
    Clear();
}

bool S_TARGET::SetPosition(int32_t x, int32_t y, int32_t z)
{
    if (GetActorIdClass(static_cast<uint32_t>(nId)) != 330)
        return false;
    afPosition[0] = static_cast<float>(x);
    afPosition[1] = static_cast<float>(y);
    afPosition[2] = static_cast<float>(z);
    return true;
}

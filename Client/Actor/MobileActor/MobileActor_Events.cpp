// CMobileActor: the ground events of the gate surfaces and the terrain cell's area codes.
#include <algorithm>

#include "Client/Actor/ActorClasses.h"

namespace {

int32_t TouchCount(const S_COLLISION_TOUCH_LIST& list)
{
    // The count comes with the hit record; the list holds eight entries at most.
    return std::max(0, std::min(list.nCount, kCollisionTouchMax));
}

// Bit 31 sets area codes apart from the 16-bit surface ids that go to the same event handlers. The
// position sits from bit 8 up and the byte below it: position 2 with byte 0x15 gives 0x80000215.
int32_t AreaCode(int32_t position, uint8_t byte)
{
    return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(position) << 8 | byte);
}

} // namespace

// Compares the incoming list with m_Touch: an id in both repeats, a new one begins, a missing one
// ends. With {5, 7} stored and {7, 9} incoming, endFirst gives repeat 7, end 5, begin 9; without
// it 9 begins before 5 ends.
void CMobileActor::ApplyTouchList(const S_COLLISION_HIT& hit, int32_t endFirst)
{
    const S_COLLISION_TOUCH_LIST incoming = hit.touch;
    const int32_t oldCount = TouchCount(m_Touch);
    const int32_t newCount = TouchCount(incoming);
    bool handled[kCollisionTouchMax] = {};
    bool known[kCollisionTouchMax] = {};
    for (int32_t j = 0; j < newCount; ++j) {
        const uint16_t id = incoming.anSurfaceIds[j];
        for (int32_t i = 0; i < oldCount && !known[j]; ++i) {
            // A stored entry pairs with one incoming entry at most, so a second copy of the same
            // id counts as new.
            if (m_Touch.anSurfaceIds[i] == id && !handled[i]) {
                handled[i] = true;
                known[j] = true;
            }
        }
        if (known[j])
            OnEventRepeat(id, hit.pTriangle, hit.fHeight);
        else if (!endFirst)
            OnEventBegin(id, hit.pTriangle, hit.fHeight);
    }
    for (int32_t i = 0; i < oldCount; ++i) {
        if (!handled[i])
            OnEventEnd(m_Touch.anSurfaceIds[i]);
    }
    if (endFirst) {
        for (int32_t j = 0; j < newCount; ++j) {
            if (!known[j])
                OnEventBegin(incoming.anSurfaceIds[j], hit.pTriangle, hit.fHeight);
        }
    }
    m_Touch = incoming;
    m_Touch.nCount = newCount;
}

// Compares position by position, with 0 meaning no code. Stored {3, 0, 5, 0} against {3, 4, 0, 0}
// repeats at 0, begins at 1 and ends at 2. A byte that moves to another position ends and begins,
// because the position is part of its code.
void CMobileActor::ApplyAreaCodes(const uint8_t bytes[4], int32_t endFirst)
{
    uint8_t before[4];
    uint8_t after[4];
    std::copy(m_anAreaCodes, m_anAreaCodes + 4, before);
    std::copy(bytes, bytes + 4, after);
    for (int32_t i = 0; i < 4; ++i) {
        if (before[i] != 0 && before[i] == after[i]) {
            OnEventRepeat(AreaCode(i, after[i]), nullptr, 0.0f);
            // Clearing both working copies keeps the matched position out of the ends and begins
            // below.
            before[i] = 0;
            after[i] = 0;
        }
    }
    const auto ends = [&] {
        for (int32_t i = 0; i < 4; ++i)
            if (before[i] != 0)
                OnEventEnd(AreaCode(i, before[i]));
    };
    const auto begins = [&] {
        for (int32_t i = 0; i < 4; ++i)
            if (after[i] != 0)
                OnEventBegin(AreaCode(i, after[i]), nullptr, 0.0f);
    };
    if (endFirst) {
        ends();
        begins();
    } else {
        begins();
        ends();
    }
    std::copy(bytes, bytes + 4, m_anAreaCodes);
}

void CMobileActor::RestartTouchEvents()
{
    S_COLLISION_HIT hit = {};
    hit.touch = m_Touch;
    // With the stored list emptied first, the comparison finds nothing known, so the surfaces
    // begin again without an end event.
    m_Touch = {};
    ApplyTouchList(hit, 1);
}

void CMobileActor::ClearGroundEvents()
{
    // Zero bytes and an empty list match nothing, so whatever is stored ends; a second call in a
    // row has nothing left to end.
    const uint8_t none[4] = {0, 0, 0, 0};
    ApplyAreaCodes(none, 1);
    const S_COLLISION_HIT empty = {};
    ApplyTouchList(empty, 1);
}

void CMobileActor::RemoveFromView(int32_t& done)
{
    CActiveActor::RemoveFromView(done);
    ClearGroundEvents();
}

void CMobileActor::Leave(int32_t& deleteIt)
{
    CActiveActor::Leave(deleteIt);
    ClearGroundEvents();
}

void CMobileActor::SetIndex(uint16_t index)
{
    CActiveActor::SetIndex(index);
    m_fStaleTimer = 4.0f;
    m_fRefreshTimer = 4.0f;
}

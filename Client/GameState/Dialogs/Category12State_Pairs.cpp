/*
 * Keeps two parallel arrays in step, where one index holds an id in the first and its slot in the
 * second. An entry comes in through AddPair without a slot, gets one from AssignTrackerSlot, and
 * may give it back through ReleaseTrackerSlot while staying listed, or leave altogether through
 * DropPair.
 */
#include "Client/GameState/Dialogs/Category12State.h"

// The twenty pairs {entry id, tracker slot} of the listed entries: an id of 0 marks a free pair,
// a slot of -1 a pair without a tracker.

int32_t CCategory12State::FindPairIndex(int32_t entryId) const
{
    // Id 0 is turned away because a search for it would find a free pair and pass it off as an
    // entry.
    return entryId == 0 ? -1 : FindIndexByFirst(entryId);
}

int32_t CCategory12State::GetTrackerSlot(int32_t entryId) const
{
    const int32_t i = FindPairIndex(entryId);
    return i < 0 ? -1 : m_anTableSecond[i];
}

int32_t CCategory12State::FindPairBySlot(int32_t slot) const
{
    if (slot < 0 || slot >= kTrackerSlots)
        return -1;
    for (int i = 0; i < kPairTableSize; ++i)
        if (m_anTableFirst[i] != 0 && m_anTableSecond[i] == slot)
            return i;
    return -1;
}

int32_t CCategory12State::GetEntryBySlot(int32_t slot) const
{
    const int32_t i = FindPairBySlot(slot);
    return i < 0 ? 0 : m_anTableFirst[i];
}

int32_t CCategory12State::AddPair(int32_t entryId)
{
    if (entryId == 0)
        return -1;
    const int32_t held = FindPairIndex(entryId);
    if (held >= 0)
        return held;
    // This calls FindIndexByFirst directly, as FindPairIndex refuses the 0 that marks a free pair.
    const int32_t free = FindIndexByFirst(0);
    if (free < 0)
        return -1;
    m_anTableFirst[free] = entryId;
    m_anTableSecond[free] = -1;
    return free;
}

int32_t CCategory12State::AssignTrackerSlot(int32_t entryId)
{
    const int32_t i = FindPairIndex(entryId);
    if (i < 0)
        return -1;
    if (m_anTableSecond[i] >= 0)
        return m_anTableSecond[i];
    // The lowest slot that no listed entry holds is taken: with slots 0 and 2 held, the entry gets
    // 1.
    for (int32_t slot = 0; slot < kTrackerSlots; ++slot)
        if (FindPairBySlot(slot) < 0) {
            m_anTableSecond[i] = slot;
            return slot;
        }
    return -1;
}

void CCategory12State::ReleaseTrackerSlot(int32_t entryId)
{
    const int32_t i = FindPairIndex(entryId);
    if (i >= 0)
        m_anTableSecond[i] = -1;
}

void CCategory12State::DropPair(int32_t entryId)
{
    const int32_t i = FindPairIndex(entryId);
    if (i >= 0) {
        m_anTableFirst[i] = 0;
        m_anTableSecond[i] = -1;
    }
}

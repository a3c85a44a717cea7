/*
 * Tracks up to five probes in a circle to measure connection delay. AddProbe fills the slot at
 * next, OnAnswer marks probes answered from oldestPending up to the match, and GetWorstDelay reads
 * both ends. The waiting probes form one unbroken run that starts at oldestPending and ends before
 * next, and the loops rely on that.
 */
#include "Client/Net/PingRing.h"

#include <windows.h>

uint32_t S_PING_RING::Now() const
{
    return clock ? clock() : static_cast<uint32_t>(GetTickCount());
}

// The clock pointer is left alone. The struct has no initial values, so set the clock (or null for
// GetTickCount) and call this before any other method.
void S_PING_RING::Clear()
{
    for (int i = 0; i < kSlots; ++i) {
        states[i] = 0;
        sentValues[i] = 0;
        answerTimes[i] = 0;
    }
    oldestPending = kNone;
    next = 0;
}

// The value doubles as the send time in GetWorstDelay, so it must be a reading of the same clock
// that Now uses.
void S_PING_RING::AddProbe(uint32_t value)
{
    if (!IsIndex(next))
        return;
    states[next] = 1;
    sentValues[next] = value;
    answerTimes[next] = 0;
    if (!IsIndex(oldestPending))
        oldestPending = next;
    next = static_cast<uint8_t>((next + 1) % kSlots);
    // The following slot still waits, so the ring is full: later probes are ignored until OnAnswer
    // frees a slot.
    if (states[next] == 1)
        next = kNone;
}

void S_PING_RING::OnAnswer(uint32_t value)
{
    if (!IsIndex(oldestPending))
        return;
    int match = -1;
    int slot = oldestPending;
    for (int n = 0; n < kSlots; ++n) {
        if (n > 0 && IsIndex(next) && slot == next)
            break;
        if (states[slot] == 1 && sentValues[slot] == value) {
            match = slot;
            break;
        }
        slot = (slot + 1) % kSlots;
    }
    if (match < 0)
        return;
    // An answer also completes the older probes before it. With slots 0 to 4 all waiting, an
    // answer to slot 1 marks 0 and 1 answered, sets next to 0 and oldestPending to 2.
    const bool wasFull = !IsIndex(next);
    const uint32_t now = Now();
    bool firstAnswered = true;
    slot = oldestPending;
    for (int n = 0; n < kSlots; ++n) {
        if (states[slot] == 1) {
            states[slot] = 2;
            answerTimes[slot] = now;
            if (wasFull && firstAnswered) {
                next = static_cast<uint8_t>(slot);
                firstAnswered = false;
            }
        }
        if (slot == match)
            break;
        slot = (slot + 1) % kSlots;
    }
    const int after = (match + 1) % kSlots;
    oldestPending = states[after] == 1 ? static_cast<uint8_t>(after) : kNone;
}

int32_t S_PING_RING::GetWorstDelay() const
{
    int32_t completed = 0;
    if (IsIndex(next) && states[next] == 2) {
        // Starting at next, the walk ends on the newest answered slot: with next 0 and states 2,
        // 2, 1, 1, 1, last becomes 1.
        int slot = next;
        int last = -1;
        for (int n = 0; n < kSlots; ++n) {
            if (states[slot] != 2 || slot == oldestPending)
                break;
            last = slot;
            slot = (slot + 1) % kSlots;
        }
        if (last >= 0)
            completed = static_cast<int32_t>(answerTimes[last] - sentValues[last]);
    }
    int32_t waiting = 0;
    // The open wait counts too, so a missing answer raises the delay before it arrives. Unsigned
    // subtraction survives a clock wrap: sent at 4294967290 and read at 10 gives 16.
    if (IsIndex(oldestPending))
        waiting = static_cast<int32_t>(Now() - sentValues[oldestPending]);
    return completed > waiting ? completed : waiting;
}

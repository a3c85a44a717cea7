#pragma once
// Which detail groups an actor wants, which request covers each and whether all have arrived.
// Group 0 is asked for once; group 1 again at every refresh. Requests go out through the
// installed actor world (Client/Actor/ActorWorld.h).
#include <cstdint>

class CActorDetailTracker {
public:
    enum : int32_t { GROUP_UNUSED = 0, GROUP_WANTED = 1, GROUP_REQUESTED = 2, GROUP_ANSWERED = 3 };

    explicit CActorDetailTracker(uint32_t id);

    int32_t SetMask(int32_t group, uint32_t mask);
    // An id with both top bits set asks for both groups in its first request.
    void FoldMasks();
    void SetLoaded() { m_nLoaded = 1; }

    int SendFirstRequest();
    int SendRequests();
    int Rearm();
    int RearmSecond();
    int OnReply(uint16_t serial, int32_t success);

    bool IsLoaded() const { return m_nLoaded != 0; }
    int32_t GetState(int group) const { return m_anState[group]; }
    uint16_t GetSerial(int group) const { return m_anSerial[group]; }
    uint32_t GetMask(int group) const { return m_anMask[group]; }
    bool UsesObjectRequest() const { return m_nObjectRequest != 0; }

private:
    bool IsOwnPlayer() const;
    bool HasBothTopBits() const { return (m_nId & 0xC0000000u) == 0xC0000000u; }
    // Sends with the mask and files the serial; bit 15 set: not sent.
    uint16_t Send(uint32_t mask) const;

    uint32_t m_nId;
    int32_t m_nObjectRequest;
    uint32_t m_anMask[2] = {0, 0};
    int32_t m_anState[2] = {GROUP_UNUSED, GROUP_UNUSED};
    uint16_t m_anSerial[2] = {0, 0};
    int32_t m_nLoaded = 0;
};

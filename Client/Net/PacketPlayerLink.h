#pragma once
// What the game socket needs of the packet recorder and player. CAppPacketPlayerLink forwards to
// the application's packet player; without a link the socket behaves as if nothing is recorded or
// replayed.
#include <cstdint>

class CWemiDizizoGameBaseSocket;

class IPacketPlayerLink
{
public:
    virtual ~IPacketPlayerLink() = default;
    virtual bool IsPacketPlaying() const = 0;
    // Takes over an outgoing request while a stream is replayed: the serial is queued under
    // (category, id) for the recorded reply.
    virtual void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) = 0;
    // Removes and returns the oldest serial queued under (category, id); 0 when none.
    virtual uint16_t TakePendingRequestSerial(uint8_t category, uint8_t id) = 0;
    virtual void RecordReceivedPacket(const uint8_t* data, int length) = 0;
    virtual void StopPacketRecording() = 0;
    // Feeds every recorded record whose time has come to the socket's OnData.
    virtual void StepPacketReplay(CWemiDizizoGameBaseSocket& socket) = 0;
};

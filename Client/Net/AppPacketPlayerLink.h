#pragma once
// The socket's link to the application's packet recorder and player (its module functions).
#include "Client/Net/PacketPlayerLink.h"

class CAppPacketPlayerLink : public IPacketPlayerLink
{
public:
    bool IsPacketPlaying() const override;
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) override;
    uint16_t TakePendingRequestSerial(uint8_t category, uint8_t id) override;
    void RecordReceivedPacket(const uint8_t* data, int length) override;
    void StopPacketRecording() override;
    // The player feeds the records through its host's receive entry, which is this socket's OnData.
    void StepPacketReplay(CWemiDizizoGameBaseSocket& socket) override;
};

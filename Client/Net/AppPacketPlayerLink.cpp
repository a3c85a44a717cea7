/*
 * Forwards each call of the socket's packet-player interface to the global function of the same
 * name, keeping no state of its own.
 */
#include "Client/Net/AppPacketPlayerLink.h"

#include "Client/Replay/PacketRecorder.h"

bool CAppPacketPlayerLink::IsPacketPlaying() const
{
    // The leading :: is needed; without it the name would find this method again and recurse
    // without end.
    return ::IsPacketPlaying();
}

void CAppPacketPlayerLink::OnReplaySend(uint16_t serial, uint8_t category, uint8_t id)
{
    ::OnReplaySend(serial, category, id);
}

uint16_t CAppPacketPlayerLink::TakePendingRequestSerial(uint8_t category, uint8_t id)
{
    return ::TakePendingRequestSerial(category, id);
}

void CAppPacketPlayerLink::RecordReceivedPacket(const uint8_t* data, int length)
{
    ::RecordReceivedPacket(data, length);
}

void CAppPacketPlayerLink::StopPacketRecording()
{
    ::StopPacketRecording();
}

void CAppPacketPlayerLink::StepPacketReplay(CWemiDizizoGameBaseSocket&)
{
    ::StepPacketReplay();
}

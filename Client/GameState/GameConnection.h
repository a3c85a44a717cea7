#pragma once
// What the game state asks of the connection to the game server: the actors' detail requests and
// position queries sent and filed with the pending requests, and the keep-alive ring's worst
// delay. The game set-up installs the game socket's; without one nothing is sent (every serial
// has bit 15 set), nothing is filed and the connection never counts as lost.
#include <cstdint>

class IGameConnection {
public:
    // The object-detail (objectRequest) or the character-detail request for (id, mask): its serial.
    virtual uint16_t SendDetailRequest(bool /*objectRequest*/, uint32_t /*id*/, uint32_t /*mask*/) { return 0xFFFF; }
    // The relative (query 26) or absolute (48) position query of an actor: its serial.
    virtual uint16_t SendPositionQuery(uint8_t /*query*/, uint32_t /*id*/) { return 0xFFFF; }
    // Files a sent request's serial with the actor id, so that its reply finds the actor.
    virtual void FileDetailRequest(uint16_t /*serial*/, uint32_t /*id*/) {}
    // The worst delay of the keep-alive ring in milliseconds.
    virtual int32_t GetWorstKeepAliveDelay() const { return 0; }

protected:
    ~IGameConnection() = default;
};

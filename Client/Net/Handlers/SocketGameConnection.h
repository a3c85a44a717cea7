#pragma once
// The game state's connection through the game socket: the character-detail (2/75) and object-
// detail (33/19) requests, the position queries (6/26 relative, 6/48 absolute), their serials filed
// with the pending requests, and the socket's keep-alive ring. The game set-up gives it the
// application's socket and pending requests and installs it on the game state; without a socket
// nothing is sent.
#include "Client/GameState/GameConnection.h"

class CGameClientSocket;
class CPendingRequests;

class CSocketGameConnection : public IGameConnection {
public:
    void SetSocket(CGameClientSocket* socket) { m_pSocket = socket; }
    void SetPendingRequests(CPendingRequests* pending) { m_pPending = pending; }

    uint16_t SendDetailRequest(bool objectRequest, uint32_t id, uint32_t mask) override;
    // Queries other than 26 and 48 send nothing.
    uint16_t SendPositionQuery(uint8_t query, uint32_t id) override;
    void FileDetailRequest(uint16_t serial, uint32_t id) override;
    // 0 without a socket.
    int32_t GetWorstKeepAliveDelay() const override;

private:
    CGameClientSocket* m_pSocket = nullptr;
    CPendingRequests* m_pPending = nullptr;
};

#pragma once
// The game's connection over the kit wrapper: three connection modes (1 login server, 2 world
// server, 3 third server), routing of received records by mode, numbered events to the
// application, the heartbeat and the control record. Abstract: the client socket completes it.
#include "Client/Net/VceSocket.h"

#include <cstdint>
#include <string>

class IPacketPlayerLink;
struct S_LOGIN_PAIR;

class CWemiDizizoGameBaseSocket : public CVceSocket
{
    DECLARE_DYNAMIC(CWemiDizizoGameBaseSocket)

public:
    static constexpr int kReceiveBufferBytes = 65537;
    static constexpr uint8_t kModeMask = 0x0F;
    static constexpr uint8_t kSentThisTick = 0x10;

    CWemiDizizoGameBaseSocket() = default;
    ~CWemiDizizoGameBaseSocket() override;

    void Close() override;
    void Poll(int count) override;
    const char* GetHost() override { return m_Host.c_str(); }
    int GetPort() override { return m_nPort; }
    int GetReceiveBufferSize() override { return 32768; }
    int GetSendBufferSize() override { return 32768; }
    int GetCipherKind() override { return m_nCipherKind; }
    int GetKeyLength() override { return m_nKeyLength; }
    void OnConnectResult(int code) override { OnConnectEvent(code); }
    void OnError(int code) override { OnErrorEvent(code, 0); }
    int OnData(const uint8_t* data, int length) override;
    void OnClosed(int code) override;

    // Starts the kit, allocates the buffers and sets length-16 framing both ways: 1 when ready,
    // 0 on failure.
    virtual int Init();
    virtual int Flush() = 0;
    virtual int Deliver(int eventType, int category, int id, int statusOrCode, intptr_t payload) = 0;
    virtual void OnConnectEvent(int code);
    virtual void OnClosedEvent(int code);
    virtual void OnErrorEvent(int code, int detail);
    virtual int ParseLogin(const uint8_t* data, int length);
    virtual int ParseMode3(const uint8_t* data, int length);
    virtual int Dispatch(const uint8_t* data, int length) = 0;
    virtual int OnControl(const uint8_t* data, int length);
    virtual int SendPing() { return 0; }
    virtual int GetMode2CipherKind() { return 0; }
    virtual int GetMode2KeyLength() { return 0; }
    virtual int GetBatchCapacity() { return 1024; }
    virtual int StartBatch() = 0;
    virtual int AppendToBatch(const uint8_t* data, int length) = 0;

    // Login-mode records (event 6, category = the record type) and their senders; 0 after the
    // event, or a negative code (no event).
    int ParseWorldEntry(const uint8_t* data, int length);
    int ParseWorldCount(const uint8_t* data, int length);
    int ParseWorldListEnd(const uint8_t* data, int length);
    int ParseLoginResult(const uint8_t* data, int length);
    int ParseLoginFlag(const uint8_t* data, int length);
    // Each returns the send result, or 0 when the record could not be built.
    int SendLoginRecord20(int32_t value1, int32_t value2);
    int SendLoginRecord21(int32_t value, const S_LOGIN_PAIR* pairs, int count);
    int SendLoginRecord25(int32_t value);
    int SendMode3Record10(int32_t value1, int32_t value2);
    int SendMode3Record11(int32_t value1, int32_t value2);

    // The most worlds a world list holds.
    static constexpr int kMaxWorlds = 1024;

    // 0 when the connect was started; -1 for a mode outside 1..3 or a connect that could not start.
    int Connect(const char* host, int port, int mode);
    int SendHeartbeat();
    void ReleaseContext();
    void MarkSentThisTick(int flag);

    int GetMode() const { return m_nModeFlags & kModeMask; }
    bool IsSentThisTick() const { return (m_nModeFlags & kSentThisTick) != 0; }
    bool IsOpen() const { return m_nOpen != 0; }
    void SetPacketPlayer(IPacketPlayerLink* player) { m_pPlayer = player; }
    IPacketPlayerLink* GetPacketPlayer() const { return m_pPlayer; }
    // The millisecond clock of the heartbeat and the ping (GetTickCount unless a test sets one).
    void SetClock(uint32_t (*clock)()) { m_pfnClock = clock; }
    uint32_t Now() const;

protected:
    void SetOpen(int open) { m_nOpen = open; }
    void SetModeForTest(int mode) { m_nModeFlags = static_cast<uint8_t>(mode & kModeMask); }
    // Empties the batch and zeroes the bytes it held: a batch may carry the login request with
    // the password, which must not stay in the buffer once sent or dropped. The bytes past the
    // fill are zero already, so only those up to it are wiped.
    void DropBatch();

    uint8_t m_nModeFlags = 2;
    std::string m_Host;
    int32_t m_nPort = 0;
    int32_t m_nCipherKind = 0;
    int32_t m_nKeyLength = 0;
    uint8_t* m_pReceiveBuffer = nullptr;
    int32_t m_nOpen = 0;
    uint8_t* m_pBatch = nullptr;
    int32_t m_nBatchFill = 0;

private:
    IPacketPlayerLink* m_pPlayer = nullptr;
    uint32_t (*m_pfnClock)() = nullptr;
};

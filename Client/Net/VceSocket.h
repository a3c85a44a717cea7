#pragma once
// One outgoing connection of the network kit: framing choice, kit context and connection, polling,
// and the kit's callbacks turned into virtual calls. Knows nothing of the game protocol.
#include "Platform/MFC/Object.h"
#include "Platform/VCE/Vce.h"

#include <cstdint>

// Starts the kit with one TCP context, the given connection limit and fourth pooled kind; the
// other limits keep the kit's defaults. 1 on success; 0 with the kit's error kept (see
// GetNetworkKitError).
int InitNetworkKit(int connectionLimit, int fourthLimit);
bool IsNetworkKitUp();
void SetNetworkKitDown();   // after the owner shut the kit down with vce_finalize
int GetNetworkKitError();

// What SetFraming keeps: the kit context and connection, and the reader and writer of the kinds.
struct S_VCE_FRAMING
{
    vce_tcpcontext_t pContext;
    vce_conn_t conn;
    vce_parser_t pReader;
    vce_writer_t pWriter;
    int32_t nWriteOverhead;
};

class CVceSocket : public CObject
{
    DECLARE_DYNAMIC(CVceSocket)

public:
    CVceSocket() = default;
    // Deletes the framing record without closing anything: Close must come first.
    ~CVceSocket() override;

    // 0 for a kind outside 0..3 (nothing kept), else 1.
    virtual int SetFraming(int writeKind, int readKind);
    virtual void Close();
    virtual void Poll(int count);
    virtual void CheckConnect();
    virtual const char* GetHost() { return nullptr; }
    virtual int GetPort() { return 0; }
    virtual int GetIdleTimeout() { return 1200; }
    virtual int GetReceiveBufferSize() { return 4096; }
    virtual int GetSendBufferSize() { return 4096; }
    virtual int GetCipherKind() { return 0; }
    virtual int GetKeyLength() { return 0; }
    virtual int GetParseCount() { return 1; }
    virtual void OnConnecting() {}
    // The send slot: here the framed write itself; the game socket puts its batching in front.
    virtual int Send(const uint8_t* data, int length) { return RawSend(data, length); }
    virtual void OnConnectResult(int code) {}
    virtual void OnError(int code) {}
    virtual int GetConnectedCode() { return 0; }
    virtual int GetFailedCode() { return -1; }
    virtual int OnData(const uint8_t* data, int length) { return 0; }
    virtual void OnClosed(int code) { m_nState = 3; }

    // 1 when the connect was started, else 0.
    int Connect();
    // 0 without a framing record, else 1; closes a still valid connection.
    int CloseConnection();
    bool IsConnected() const;
    int GetConnectionState() const { return m_nState; }
    const S_VCE_FRAMING* GetFraming() const { return m_pFraming; }

protected:
    // Writes one framed record when the kit has room for all of it: 1, else 0. Never queues part
    // of a record. Virtual so that tests can capture what would reach the kit.
    virtual int RawSend(const uint8_t* data, int length);
    void SetConnectionState(int state) { m_nState = state; }
    // Cleans the kit context up and forgets it (the connection goes with it).
    void ReleaseKitContext();

private:
    static int OnKitMessage(vce_conn_t conn, const uint8_t* data, int length);
    static int OnKitClose(vce_conn_t conn, int code);
    static CVceSocket* OwnerOf(vce_conn_t conn);

    S_VCE_FRAMING* m_pFraming = nullptr;
    int32_t m_nState = 0;   // 0 idle, 1 connecting, 2 connected, 3 failed or closed
};

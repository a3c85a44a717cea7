#pragma once
// Our own network kit: outgoing TCP contexts over Winsock 2 with a non-blocking connect, per-connection
// send and receive buffers, pluggable framing (parsers and writers), a per-pass parse count, an idle
// time-out, a close watcher, and a heartbeat that drives everything from the caller's thread.
// Everything here runs on the thread that calls vce_heartbeat; nothing is locked.
#include "Platform/VCE/VceBinary.h"

#include <cstdint>

// Kit error codes (the kit's last-error word). -44 and -45 are also returned by the writers.
enum : int
{
    VCE_E_NOROOM = -44,          // the send buffer has less free room than the record needs
    VCE_E_TOOLONG = -45,         // the record is longer than the framing's length field allows
    VCE_E_WINSOCK = -60,         // the socket layer refused (start-up, socket creation, connect)
    VCE_E_LIMIT = -61,           // no free context or connection within the limits
    VCE_E_NOTINIT = -62,         // the kit is not initialised
    VCE_E_BADARG = -63,          // an argument is out of range
    VCE_E_CIPHER = -64,          // the requested connection cipher is not available
    VCE_E_RESOLVE = -65,         // the host name could not be resolved
    VCE_E_ALREADY = -66,         // the kit is already initialised
    VCE_E_INVALIDCONN = -67,     // the connection handle is not (or no longer) valid
};

// Close codes handed to the close watcher.
// 1, 4, 5 and 6 are the kit's close reasons; the overflow and the idle time-out have numbers of
// their own beyond them, so that the game flow reports both as a lost connection.
enum : int
{
    VCE_CLOSE_PEER = 1,          // the other side closed the connection, or a read or write error
    VCE_CLOSE_DECODER = 4,       // an enciphered block was refused or could not be deciphered
    VCE_CLOSE_ENCODER = 5,       // a block could not be enciphered
    VCE_CLOSE_PROTOCOL = 6,      // the parser or the message callback refused the data
    VCE_CLOSE_OVERFLOW = 7,      // a framed record cannot fit into the receive buffer
    VCE_CLOSE_TIMEOUT = 8,       // no traffic for the context's idle time-out
};

// Limits of the kit. vce_limit_clear fills every field with VCE_LIMIT_DEFAULT, which keeps the
// kit's own default for that field (100 contexts, 16, 16 connections, 1000).
constexpr int VCE_LIMIT_DEFAULT = -1;
struct vce_limit_t
{
    int32_t nTcpContexts;
    int32_t nPool2;
    int32_t nConnections;
    int32_t nPool4;
};
void vce_limit_clear(vce_limit_t* limit);
// Starts the socket layer and the kit. 1 on success, 0 on failure (see vce_get_last_error).
int vce_initialize_limited(const vce_limit_t* limit);
// Closes every connection and context and stops the socket layer.
void vce_finalize();
int vce_get_last_error();
int vce_is_initialized();

// The socket calls the kit makes, in one table, so that a test or the robustness runner can run
// the kit's connection loop over sockets of its own in memory. Sockets are opaque numbers.
struct vce_socket_calls
{
    // Starts a non-blocking connect: 1 connected at once, 0 under way, or a negative kit error
    // code (VCE_E_RESOLVE, VCE_E_WINSOCK).
    int (*pConnect)(const char* host, int port, uintptr_t* socket);
    // A connect under way: 1 established, 0 still waiting, -1 failed.
    int (*pConnectState)(uintptr_t socket);
    // Sends up to length bytes: the count sent, 0 when the socket would block, -1 on an error.
    int (*pSend)(uintptr_t socket, const uint8_t* data, int length);
    // Reads up to capacity bytes: the count read, 0 when the peer has closed, -1 when nothing
    // waits, -2 on an error.
    int (*pReceive)(uintptr_t socket, uint8_t* data, int capacity);
    void (*pClose)(uintptr_t socket);
};
// Puts the table in place of Winsock's calls until vce_finalize (null: Winsock's again). Call it
// while the kit holds no connection. The table must outlive that use.
void vce_set_socket_calls(const vce_socket_calls* calls);

// The kit's log lines (a connection's failed key exchange, refused or failed blocks, refused
// data). Logging is off until switched on; while it is on, each line goes to the sink as one
// NUL-terminated text without a line end.
typedef void (*vce_log_sink_t)(const char* line);
void vce_set_logging(int on);
// Puts the sink in place (null: the default again, which writes each line to the debugger output).
void vce_set_log_sink(vce_log_sink_t sink);

// A connection handle: three words checked by vce_conn_is_valid. Copied freely; a closed
// connection's handle stays invalid for ever (its serial is not reused).
struct vce_conn_t
{
    uint32_t nSlot;
    uint32_t nSerial;
    uint32_t nContext;
};
void vce_conn_clear(vce_conn_t* conn);
int vce_conn_is_valid(vce_conn_t conn);
// Closes the connection from this side. The close watcher is not called for such a close.
void vce_conn_close(vce_conn_t conn);
void vce_conn_set_user_data(vce_conn_t conn, intptr_t value);
intptr_t vce_conn_get_user_data(vce_conn_t conn);
// Per-connection state buffer of the size given at context creation; null for an invalid handle.
// Also readable from inside the close watcher.
void* vce_conn_get_state_buffer(vce_conn_t conn, int* size);
// Free room in the send buffer; 0 while the connection is not established.
int vce_conn_get_send_free(vce_conn_t conn);
// Appends bytes to the send buffer as they are: the count, or VCE_E_NOROOM (nothing appended).
int vce_conn_write(vce_conn_t conn, const uint8_t* data, int length);

// A message callback receives one framed record; a negative result closes the connection as a
// protocol error.
typedef int (*vce_message_callback_t)(vce_conn_t conn, const uint8_t* data, int length);
// A parser looks at the received bytes and returns how many it consumed (0: wait for more, negative:
// protocol error), calling the callback for the record it found.
typedef int (*vce_parser_t)(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback);
// A writer frames one record into the send buffer: returns the bytes it appended or a negative code.
typedef int (*vce_writer_t)(vce_conn_t conn, const uint8_t* data, int length);
typedef int (*vce_close_watcher_t)(vce_conn_t conn, int closeCode);

// The four framing kinds: 0 uint16 big-endian length, 1 uint32 big-endian length (records up to
// 0x40000000 bytes), 2 text line ended by LF (CR LF accepted on reading), 3 the bytes as they come.
int vce_parse_len16(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback);
int vce_parse_len32(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback);
int vce_parse_line(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback);
int vce_parse_raw(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback);
int vce_write_len16(vce_conn_t conn, const uint8_t* data, int length);
int vce_write_len32(vce_conn_t conn, const uint8_t* data, int length);
int vce_write_line(vce_conn_t conn, const uint8_t* data, int length);
int vce_write_raw(vce_conn_t conn, const uint8_t* data, int length);

// Cipher kinds a context may ask for. Blowfish and Rijndael contexts take key length 16: their
// connections open with a key exchange and carry enciphered blocks (see VceCipher.h); send room
// is reported only once the keys are set, and a connection that ends before that ends as a
// failed connect, without the close watcher.
enum : int
{
    VCE_CIPHER_NONE = 0,
    VCE_CIPHER_BLOWFISH = 1,
    VCE_CIPHER_RIJNDAEL = 2,
    VCE_CIPHER_TWOFISH = 4,      // always refused
};

struct vce_tcpcontext;
typedef vce_tcpcontext* vce_tcpcontext_t;

// Creates a TCP context. Listening contexts are not offered (null, VCE_E_BADARG). The connect option
// (non-blocking connect) and the no-delay option change nothing on the wire; the connect is always
// non-blocking. Returns null on failure (see vce_get_last_error).
vce_tcpcontext_t vce_tcpcontext_create(int listening, const char* localAddress, int localPort, int maxConnections,
                                       int receiveBufferSize, int sendBufferSize, int idleTimeoutSeconds,
                                       int cipherKind, int keyLength, int nonBlockingConnect, int noDelay,
                                       int stateBufferSize);
// Closes the context's connections (no close watcher) and frees it.
void vce_tcpcontext_cleanup(vce_tcpcontext_t context);
void vce_tcpcontext_set_conn_parser(vce_tcpcontext_t context, vce_parser_t parser, vce_message_callback_t callback);
void vce_tcpcontext_set_conn_parse_count(vce_tcpcontext_t context, int count);
void vce_tcpcontext_set_conn_closewatcher(vce_tcpcontext_t context, vce_close_watcher_t watcher);
// Starts a non-blocking connect; an invalid handle on failure (see vce_get_last_error).
vce_conn_t vce_tcpcontext_connect(vce_tcpcontext_t context, const char* host, int port);

// One pass of the kit: finishes connects, writes pending send data, reads, parses, applies the idle
// time-out. Returns the number of connections that saw any activity.
int vce_heartbeat();

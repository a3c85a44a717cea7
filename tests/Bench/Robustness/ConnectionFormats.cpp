// The kit's connection loop over a socket in memory: a plain connection (mode 1) and the two
// enciphered ones (modes 2 and 3) take the case's bytes as the server's, through the key exchange,
// the block decoder and the length-16 parser, as the game socket's context sets them up (receive
// and send streams of 32768 bytes, one record per pass). The server side here plays the exchange
// with a fixed secret exponent, so the case carries the server parameters as they travel; the
// blocks behind them carry plaintext in the case and are enciphered with the connection's key
// just before they are delivered, headers left as the case has them.
#include "RobustnessFormats.h"

#include "Platform/VCE/Vce.h"
#include "Platform/VCE/VceCipher.h"
#include "Support/KeyexPeer.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <openssl/bn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace robust {

namespace {

constexpr int kStreamBytes = 32768;   // the game socket's receive and send streams
// The server's secret exponent: fixed, so that the seeds can carry its value.
constexpr char kServerExponent[] = "C0FFEE00112233445566778899AABBCCDDEEFF01";

uint32_t ReadBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBe32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

struct BnFree
{
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree
{
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
};

Bn FromHex(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return nullptr;
    BIGNUM* n = nullptr;
    if (BN_hex2bn(&n, text.c_str()) != static_cast<int>(text.size())) {
        BN_free(n);
        return nullptr;
    }
    return Bn(n);
}

// base^(server exponent) mod modulus as the kit writes numbers; empty when it cannot be made.
std::string ServerPower(const std::string& baseHex, const std::string& modulusHex)
{
    Bn base = FromHex(baseHex);
    Bn modulus = FromHex(modulusHex);
    Bn exponent = FromHex(kServerExponent);
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    Bn r(BN_new());
    if (!base || !modulus || !exponent || !ctx || !r || BN_is_zero(modulus.get()) ||
        !BN_mod_exp(r.get(), base.get(), exponent.get(), modulus.get(), ctx.get()))
        return std::string();
    char* hex = BN_bn2hex(r.get());
    std::string text = hex ? hex : "";
    OPENSSL_free(hex);
    // The kit's texts carry whole bytes, "0" for zero.
    return text.empty() ? "0" : text;
}

// A server keyed once against a client in memory, whose key each case then sets anew.
struct S_KEYED_SERVER
{
    explicit S_KEYED_SERVER(int kind) : peer(kind)
    {
        vce_keyex* client = vce_keyex_create(kind, VCE_KEYEX_KEY_LENGTH);
        peer.KeyClient(client);
        vce_keyex_destroy(client);
    }
    testing_support::KeyexPeer peer;
};

S_KEYED_SERVER& KeyedServer(int kind)
{
    static S_KEYED_SERVER s_Blowfish(VCE_CIPHER_BLOWFISH);
    static S_KEYED_SERVER s_Rijndael(VCE_CIPHER_RIJNDAEL);
    return kind == VCE_CIPHER_BLOWFISH ? s_Blowfish : s_Rijndael;
}

// The server end of the one connection of a case.
class CMemoryServer {
public:
    CMemoryServer(int kind, const uint8_t* p, size_t n, uint32_t chunk) : m_nKind(kind), m_Script(p, p + n), m_nChunk(chunk)
    {
        if (kind == VCE_CIPHER_NONE) {
            m_nExchangeEnd = 0;
            m_bExchanged = true;
            m_nPlainBytes = n;
            return;
        }
        // The server parameters: status, then generator, modulus and server value with their lengths.
        size_t at = 4;
        for (int i = 0; i < 3 && at + 4 <= n; ++i) {
            const uint32_t length = ReadBe32(&m_Script[at]);
            if (length > n - at - 4) {
                at = n;
                break;
            }
            m_aTexts[i].assign(reinterpret_cast<const char*>(&m_Script[at + 4]), length);
            at += 4 + length;
        }
        m_nExchangeEnd = std::min(at, n);
    }

    // Everything that can be delivered now has been.
    bool Drained() const
    {
        return m_nDelivered == m_Script.size() || (!m_bExchanged && m_nDelivered == m_nExchangeEnd);
    }
    void ClosePeer() { m_bClosing = true; }
    // The plaintext bytes the server's well-formed blocks carry (all bytes when plain).
    size_t PlainBytes() const { return m_nPlainBytes; }

    int Send(const uint8_t* data, int length)
    {
        m_FromKit.insert(m_FromKit.end(), data, data + length);
        return length;
    }

    int Receive(uint8_t* data, int capacity)
    {
        if (!m_bExchanged && m_nDelivered == m_nExchangeEnd)
            TryKeying();
        const size_t limit = m_bExchanged ? m_Script.size() : m_nExchangeEnd;
        const size_t n = std::min({limit - m_nDelivered, static_cast<size_t>(capacity), static_cast<size_t>(m_nChunk)});
        if (n == 0)
            return m_bClosing ? 0 : -1;
        std::memcpy(data, &m_Script[m_nDelivered], n);
        m_nDelivered += n;
        return static_cast<int>(n);
    }

private:
    // Once the kit's value has come (behind its 8-byte hello), the key is the server's power of
    // it; the blocks behind the parameters are then enciphered with that key. Without a usable
    // value or key the rest goes as it is.
    void TryKeying()
    {
        if (m_FromKit.size() < 12)
            return;
        const uint32_t x = ReadBe32(&m_FromKit[8]);
        if (m_FromKit.size() < 12 + static_cast<size_t>(x))
            return;
        m_bExchanged = true;
        const std::string clientValue(reinterpret_cast<const char*>(&m_FromKit[12]), x);
        const std::string shared = ServerPower(clientValue, m_aTexts[1]);
        vce_keyex* server = KeyedServer(m_nKind).peer.Keyex();
        if (shared.empty() || keyex_set_keys(server, shared.c_str()) < 0)
            return;
        EncipherBlocks(server);
    }

    void EncipherBlocks(vce_keyex* server)
    {
        const int block = m_nKind == VCE_CIPHER_BLOWFISH ? VCE_BLOWFISH_BLOCK : VCE_RIJNDAEL_BLOCK;
        const int limit = (m_nKind == VCE_CIPHER_BLOWFISH ? VCE_BLOWFISH_PAYLOAD_MAX : VCE_RIJNDAEL_PAYLOAD_MAX) /
                          block * block;
        const vce_encoder_t encode = vce_encoder_for(m_nKind);
        Bytes plain(static_cast<size_t>(limit));
        Bytes out(static_cast<size_t>(vce_block_send_max(m_nKind)));
        size_t at = m_nExchangeEnd;
        while (at + 8 <= m_Script.size()) {
            const uint32_t enciphered = ReadBe32(&m_Script[at]);
            const uint32_t payload = ReadBe32(&m_Script[at + 4]);
            if (enciphered % block != 0 || enciphered > m_Script.size() - at - 8)
                break;
            // Cipher blocks are enciphered one by one (electronic codebook): the body is done in
            // pieces the encoder takes, each piece's padding block dropped.
            for (uint32_t done = 0; done < enciphered;) {
                const int piece = static_cast<int>(std::min<uint32_t>(enciphered - done, static_cast<uint32_t>(limit)));
                std::memcpy(plain.data(), &m_Script[at + 8 + done], static_cast<size_t>(piece));
                vce_stream in{plain.data(), limit, piece};
                vce_stream o{out.data(), static_cast<int>(out.size()), 0};
                if (encode(server, &in, &o) != piece)
                    return;
                std::memcpy(&m_Script[at + 8 + done], out.data() + 8, static_cast<size_t>(piece));
                done += static_cast<uint32_t>(piece);
            }
            if (payload <= enciphered)
                m_nPlainBytes += payload;
            at += 8 + enciphered;
        }
    }

    int m_nKind;
    Bytes m_Script;
    uint32_t m_nChunk;
    size_t m_nExchangeEnd = 0;
    std::string m_aTexts[3];
    bool m_bExchanged = false;
    bool m_bClosing = false;
    size_t m_nDelivered = 0;
    size_t m_nPlainBytes = 0;
    Bytes m_FromKit;
};

// The case's server and what the kit reported of the connection.
struct S_CASE_STATE
{
    CMemoryServer* pServer = nullptr;
    size_t nRecords = 0;
    size_t nRecordBytes = 0;   // record bytes and their length fields
    uint32_t nSum = 0;
    int nCloseCode = 0;
};
S_CASE_STATE* s_pCase = nullptr;

int FakeConnect(const char*, int, uintptr_t* socket)
{
    *socket = 1;
    return 1;
}
int FakeConnectState(uintptr_t)
{
    return 1;
}
int FakeSend(uintptr_t, const uint8_t* data, int length)
{
    return s_pCase && s_pCase->pServer ? s_pCase->pServer->Send(data, length) : -1;
}
int FakeReceive(uintptr_t, uint8_t* data, int capacity)
{
    return s_pCase && s_pCase->pServer ? s_pCase->pServer->Receive(data, capacity) : -2;
}
void FakeClose(uintptr_t) {}

const vce_socket_calls kMemorySocket = {FakeConnect, FakeConnectState, FakeSend, FakeReceive, FakeClose};

int OnRecord(vce_conn_t, const uint8_t* data, int length)
{
    // Every byte of the record is read, as a handler would.
    for (int i = 0; i < length; ++i)
        s_pCase->nSum += data[i];
    ++s_pCase->nRecords;
    s_pCase->nRecordBytes += static_cast<size_t>(length) + 2;
    return 0;
}

int OnClose(vce_conn_t, int code)
{
    s_pCase->nCloseCode = code;
    return 0;
}

// Records of the given sizes, each a notice made by the record writer and filled up to its size,
// with their length-16 fields.
Bytes FramedRecords(const std::vector<size_t>& sizes)
{
    Bytes out;
    for (size_t size : sizes) {
        Bytes record = tools::CProtocolRecordWriter::Notice(130, 14).Record();
        record.resize(size, 0x5A);
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// The server parameters of the fixed group and exponent, then the plaintext cut into blocks as a
// sender cuts it (bodies in plaintext, padded).
Bytes ServerScript(int kind, const Bytes& plain, std::vector<SField>& fields)
{
    const std::string g = testing_support::KeyexPeer::Generator();
    const std::string p = testing_support::KeyexPeer::Modulus();
    const Bytes parameters = testing_support::KeyexPeer::Parameters(0, g, p, ServerPower(g, p));
    Bytes out = parameters;
    const uint32_t gAt = 4;
    const uint32_t pAt = gAt + 4 + static_cast<uint32_t>(g.size());
    const uint32_t yAt = pAt + 4 + static_cast<uint32_t>(p.size());
    fields = {{gAt, 4, true}, {pAt, 4, true}, {yAt, 4, true}, {pAt + 4, 1, false}};
    const int block = kind == VCE_CIPHER_BLOWFISH ? VCE_BLOWFISH_BLOCK : VCE_RIJNDAEL_BLOCK;
    const int limit = kind == VCE_CIPHER_BLOWFISH ? VCE_BLOWFISH_PAYLOAD_MAX : VCE_RIJNDAEL_PAYLOAD_MAX;
    for (size_t at = 0; at < plain.size();) {
        const size_t payload = std::min(plain.size() - at, static_cast<size_t>(limit));
        const size_t enciphered = payload / block * block + block;
        if (fields.size() < 8) {
            const uint32_t head = static_cast<uint32_t>(out.size());
            fields.push_back({head, 4, true});
            fields.push_back({head + 4, 4, true});
        }
        PutBe32(out, static_cast<uint32_t>(enciphered));
        PutBe32(out, static_cast<uint32_t>(payload));
        out.insert(out.end(), plain.begin() + static_cast<long>(at), plain.begin() + static_cast<long>(at + payload));
        out.resize(out.size() + enciphered - payload, 0);
        at += payload;
    }
    return out;
}

// The record streams of the seeds: sizes from none to the largest the stream holds (32766 and
// its length field), around the block limits, and the stream of three that once stalled.
const std::vector<std::vector<size_t>>& SeedStreams()
{
    static const std::vector<std::vector<size_t>> streams = {
        {0, 1, 2, 3},
        {100, 250, 7},
        {8134, 8135, 8136},
        {5000, 30000, 8000},
        {32710, 32711},
        {32766},
        {16384, 16382},
    };
    return streams;
}

SFormat ConnectionFormat(const char* name, int kind)
{
    SFormat f;
    f.name = name;
    for (const std::vector<size_t>& sizes : SeedStreams()) {
        const Bytes plain = FramedRecords(sizes);
        if (kind == VCE_CIPHER_NONE) {
            std::vector<SField> fields = {{0, 2, true}, {0, 1, false}};
            if (sizes.size() > 1)
                fields.push_back({static_cast<uint32_t>(2 + sizes[0]), 2, true});
            f.seeds.push_back({plain, fields, 0});
        } else {
            std::vector<SField> fields;
            Bytes script = ServerScript(kind, plain, fields);
            f.seeds.push_back({std::move(script), fields, 0});
        }
    }
    f.run = [kind](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // The kit stays up between cases (another user may have started it already); its
        // sockets are the memory ones for the case only.
        if (!vce_is_initialized()) {
            vce_limit_t limit;
            vce_limit_clear(&limit);
            if (!vce_initialize_limited(&limit)) {
                result.ok = false;
                result.problem = "the kit did not start";
                return;
            }
        }
        vce_set_socket_calls(&kMemorySocket);
        // The server hands its bytes over in pieces of one size a case: a few bytes (one byte
        // only on short inputs, to keep cases short), a cipher block's worth, or as much as the
        // kit takes.
        static const uint32_t kChunks[] = {1, 7, 16, 1000, 8192};
        const uint32_t chunk = kChunks[(variant >> 8) % 5];
        CMemoryServer server(kind, p, n, chunk == 1 && n > 4096 ? 61 : chunk);
        S_CASE_STATE state;
        state.pServer = &server;
        s_pCase = &state;
        vce_tcpcontext_t ctx = vce_tcpcontext_create(0, nullptr, 0, 1, kStreamBytes, kStreamBytes, 0, kind,
                                                     kind == VCE_CIPHER_NONE ? 0 : VCE_KEYEX_KEY_LENGTH, 1, 0, 0);
        if (!ctx) {
            s_pCase = nullptr;
            vce_set_socket_calls(nullptr);
            result.ok = false;
            result.problem = "no context";
            return;
        }
        vce_tcpcontext_set_conn_parser(ctx, vce_parse_len16, OnRecord);
        vce_tcpcontext_set_conn_closewatcher(ctx, OnClose);
        const vce_conn_t conn = vce_tcpcontext_connect(ctx, "server", 1);
        // One record a pass at most, the bytes in pieces: the loop ends well within this many
        // passes, or it has stopped making progress for good.
        const size_t passLimit = 2 * n + 64;
        size_t idle = 0;
        size_t pass = 0;
        for (; pass < passLimit && vce_conn_is_valid(conn); ++pass) {
            const int active = vce_heartbeat();
            idle = active == 0 && server.Drained() ? idle + 1 : 0;
            if (idle >= 2)
                server.ClosePeer();
        }
        const bool ended = !vce_conn_is_valid(conn);
        vce_tcpcontext_cleanup(ctx);
        vce_set_socket_calls(nullptr);
        s_pCase = nullptr;
        if (!ended) {
            result.ok = false;
            result.problem = "the connection neither ended nor delivered what it received";
            return;
        }
        // Taken as sound when the server's close ended it and every plaintext byte it sent came
        // out as whole records.
        result.accepted = state.nCloseCode == VCE_CLOSE_PEER && state.nRecords > 0 &&
                          state.nRecordBytes == server.PlainBytes();
    };
    return f;
}

} // namespace

std::vector<SFormat> ConnectionFormats()
{
    return {ConnectionFormat("connection-plain", VCE_CIPHER_NONE),
            ConnectionFormat("connection-rijndael", VCE_CIPHER_RIJNDAEL),
            ConnectionFormat("connection-blowfish", VCE_CIPHER_BLOWFISH)};
}

} // namespace robust

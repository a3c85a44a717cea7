// The login side's readers: the account resource read by the account data, and enciphered
// blocks read by the kit's decoders (Blowfish as seed mode 1, Rijndael as mode 2) on a client
// keyed once against the test server.
#include "RobustnessFormats.h"

#include "Client/GameState/AccountData.h"
#include "Platform/VCE/VceCipher.h"
#include "Support/KeyexPeer.h"
#include "tools/DataWriters/AccountResourceWriter.h"

#include <memory>

namespace robust {

namespace {

constexpr int kBlowfish = 1;
constexpr int kRijndael = 2;

// A client keyed against the test server in memory, kept for the whole run.
struct S_KEYED_CLIENT
{
    explicit S_KEYED_CLIENT(int kind) : peer(kind), client(vce_keyex_create(kind, VCE_KEYEX_KEY_LENGTH))
    {
        peer.KeyClient(client);
    }
    ~S_KEYED_CLIENT() { vce_keyex_destroy(client); }

    testing_support::KeyexPeer peer;
    vce_keyex* client;
};

S_KEYED_CLIENT& KeyedClient(int kind)
{
    static S_KEYED_CLIENT s_Blowfish(kBlowfish);
    static S_KEYED_CLIENT s_Rijndael(kRijndael);
    return kind == kBlowfish ? s_Blowfish : s_Rijndael;
}

SFormat AccountResourceFormat()
{
    SFormat f;
    f.name = "account";
    const std::string text = "SAMPLE";
    const uint32_t countAt = static_cast<uint32_t>(text.size() + 1);
    f.seeds.push_back({tools::WriteAccountResource(text, u"Sample agreement.\r\nKeep it."), {{countAt, 4, false}}});
    f.seeds.push_back({tools::WriteAccountResource("NONE", u""), {{5, 4, false}, {5, 1, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CAccountData data;
        result.accepted = data.LoadFromBytes(p, static_cast<uint32_t>(n), "abc", 255) == 1;
    };
    return f;
}

SFormat CipherBlockFormat()
{
    SFormat f;
    f.name = "cipher-block";
    const std::vector<SField> head = {{0, 4, true}, {4, 4, true}, {3, 1, false}, {7, 1, false}};
    for (int kind : {kBlowfish, kRijndael}) {
        S_KEYED_CLIENT& keyed = KeyedClient(kind);
        for (size_t length : {size_t(7), size_t(16), size_t(300)})
            f.seeds.push_back({keyed.peer.Encipher(Bytes(length, 0x41)), head, static_cast<uint8_t>(kind)});
    }
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        const int kind = (variant & 0xFF) == kRijndael ? kRijndael : kBlowfish;
        S_KEYED_CLIENT& keyed = KeyedClient(kind);
        static Bytes plain(65536);
        vce_stream in{p, static_cast<int>(n), static_cast<int>(n)};
        vce_stream out{plain.data(), static_cast<int>(plain.size()), 0};
        int rc = 0;
        while ((rc = vce_decoder_for(kind)(keyed.client, &in, &out)) > 0) {
        }
        result.accepted = rc == 0 && out.used > 0;
    };
    return f;
}

} // namespace

std::vector<SFormat> LoginFormats()
{
    return {AccountResourceFormat(), CipherBlockFormat()};
}

} // namespace robust

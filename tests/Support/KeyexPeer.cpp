/*
 * Plays the server's half of the key exchange and of the enciphered stream on byte vectors,
 * without a socket. Bytes from the client gather in m_Incoming; each kit call uses some of them up
 * and the rest waits for the next call, also across the change from exchange to stream. The
 * exchange has to reach the keyed state before Encipher and Decipher are of use; TakeExchange
 * carries it there piece by piece, KeyClient in one go for a client in the same process.
 */
#include "KeyexPeer.h"

#include <openssl/bn.h>

#include <cctype>

namespace testing_support {

KeyexPeer::KeyexPeer(int cipherKind) : m_pKeyex(vce_keyex_create(cipherKind, VCE_KEYEX_KEY_LENGTH)) {}

KeyexPeer::~KeyexPeer()
{
    vce_keyex_destroy(m_pKeyex);
}

std::string KeyexPeer::Generator()
{
    return "2";
}

std::string KeyexPeer::Modulus()
{
    // The well-known 1024-bit group prime that libcrypto carries.
    BIGNUM* p = BN_get_rfc2409_prime_1024(nullptr);
    // BN_bn2hex allocates the string and writes upper-case digits, so the text is copied before
    // the frees and lowered afterwards.
    char* hex = BN_bn2hex(p);
    std::string text(hex);
    OPENSSL_free(hex);
    BN_free(p);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Writes the status, then each text behind its length, all numbers big-endian: status 0 and
// generator "2" begin with the bytes 00 00 00 00, 00 00 00 01, 32 in hex.
std::vector<uint8_t> KeyexPeer::Parameters(uint32_t status, const std::string& generator, const std::string& modulus,
                                           const std::string& serverValue)
{
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    u32(status);
    for (const std::string* text : {&generator, &modulus, &serverValue}) {
        u32(static_cast<uint32_t>(text->size()));
        out.insert(out.end(), text->begin(), text->end());
    }
    return out;
}

std::string KeyexPeer::ModulusOf(const std::vector<uint8_t>& parameters)
{
    auto u32 = [&](size_t at) {
        return (uint32_t(parameters[at]) << 24) | (uint32_t(parameters[at + 1]) << 16) |
               (uint32_t(parameters[at + 2]) << 8) | parameters[at + 3];
    };
    // The first length follows the four status bytes. With generator "2", at moves from 4 to 4 + 4
    // + 1 = 9, where the modulus's length starts.
    size_t at = 4;
    std::string texts[3];
    for (std::string& text : texts) {
        // The order of the tests matters: the first keeps u32 inside the bytes and the subtraction
        // from wrapping below zero. A cut in any of the three texts, even the last, gives an empty
        // result.
        if (at + 4 > parameters.size() || u32(at) > parameters.size() - at - 4)
            return std::string();
        const size_t length = u32(at);
        text.assign(reinterpret_cast<const char*>(&parameters[at + 4]), length);
        at += 4 + length;
    }
    return texts[1];
}

// Hello to the peer, parameters to the client, the client's value back to the peer; the peer's
// reply to that value is dropped.
void KeyexPeer::KeyClient(vce_keyex* client)
{
    std::vector<uint8_t> hello(16);
    vce_stream out{hello.data(), 16, 0};
    keyex_start_client(client, &out);
    hello.resize(static_cast<size_t>(out.used));
    std::vector<uint8_t> parameters = TakeExchange(hello);
    std::vector<uint8_t> value(2048);
    vce_stream in{parameters.data(), static_cast<int>(parameters.size()), static_cast<int>(parameters.size())};
    vce_stream answer{value.data(), static_cast<int>(value.size()), 0};
    keyex_client_step(client, &in, &answer);
    value.resize(static_cast<size_t>(answer.used));
    TakeExchange(value);
}

std::vector<uint8_t> KeyexPeer::TakeExchange(const std::vector<uint8_t>& bytes)
{
    m_Incoming.insert(m_Incoming.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> reply(4096);
    vce_stream out{reply.data(), static_cast<int>(reply.size()), 0};
    const std::string g = Generator();
    const std::string p = Modulus();
    // The bytes may hold several steps or only part of one, so it steps until keyed or until a
    // result of 0 or less. What follows the exchange stays in m_Incoming for Decipher.
    while (!IsKeyed()) {
        vce_stream in{m_Incoming.data(), static_cast<int>(m_Incoming.size()), static_cast<int>(m_Incoming.size())};
        m_nLastResult = keyex_server_step(m_pKeyex, g.c_str(), p.c_str(), &in, &out);
        m_Incoming.resize(static_cast<size_t>(in.used));
        if (m_nLastResult <= 0)
            break;
    }
    reply.resize(static_cast<size_t>(out.used));
    return reply;
}

bool KeyexPeer::IsKeyed() const
{
    return vce_keyex_state(m_pKeyex) == VCE_KEYEX_KEYED;
}

std::vector<uint8_t> KeyexPeer::Encipher(const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> source(plain);
    vce_stream in{source.data(), static_cast<int>(source.size()), static_cast<int>(source.size())};
    std::vector<uint8_t> result;
    std::vector<uint8_t> block(static_cast<size_t>(vce_block_send_max(vce_keyex_cipher_kind(m_pKeyex))));
    const vce_encoder_t encode = vce_encoder_for(vce_keyex_cipher_kind(m_pKeyex));
    // Each pass makes one block and relies on encode lowering in.used by what it took. A failure
    // returns the blocks made so far.
    while (in.used > 0) {
        vce_stream out{block.data(), static_cast<int>(block.size()), 0};
        if (encode(m_pKeyex, &in, &out) <= 0)
            break;
        result.insert(result.end(), block.begin(), block.begin() + out.used);
    }
    return result;
}

std::vector<uint8_t> KeyexPeer::Decipher(const std::vector<uint8_t>& bytes)
{
    m_Incoming.insert(m_Incoming.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> plain(m_Incoming.size());
    vce_stream out{plain.data(), static_cast<int>(plain.size()), 0};
    const vce_decoder_t decode = vce_decoder_for(vce_keyex_cipher_kind(m_pKeyex));
    // All passes share out, so the plaintext of successive blocks joins up. The loop ends only on
    // a result of 0 or less, which is then what LastResult gives.
    for (;;) {
        vce_stream in{m_Incoming.data(), static_cast<int>(m_Incoming.size()), static_cast<int>(m_Incoming.size())};
        m_nLastResult = decode(m_pKeyex, &in, &out);
        m_Incoming.resize(static_cast<size_t>(in.used));
        if (m_nLastResult <= 0)
            break;
    }
    plain.resize(static_cast<size_t>(out.used));
    return plain;
}

} // namespace testing_support

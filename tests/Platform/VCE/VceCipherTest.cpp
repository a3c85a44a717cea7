// The key exchange and the block layer in memory: the hello, the server parameters and their
// checks, the key derivation, the block lengths and limits, against libcrypto as reference, and
// the plaintext the sender leaves behind.
#include "Platform/VCE/VceCipher.h"

#include "Platform/VCE/Vce.h"

#include "Support/KeyexPeer.h"
#include "Support/TestInputs.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::KeyexPeer;

// The stream points into the vector's own storage, so the two must stay together: the vector is
// never resized after construction, and tests read results through either one.
struct Buffer
{
    // The vector is declared before the stream, so its storage exists, filled with zeros, when the
    // stream takes the pointer. The stream starts out empty.
    explicit Buffer(int capacity) : bytes(static_cast<size_t>(capacity)), stream{bytes.data(), capacity, 0} {}
    // The content must fit the capacity, because the copy does not compare the two sizes.
    Buffer(const Bytes& content, int capacity) : Buffer(capacity)
    {
        std::memcpy(bytes.data(), content.data(), content.size());
        stream.used = static_cast<int>(content.size());
    }
    Bytes Used() const { return Bytes(bytes.begin(), bytes.begin() + stream.used); }
    Bytes bytes;
    vce_stream stream;
};

// Reads a big-endian word, so {0, 0, 0, 16} gives 16. The caller must have four readable bytes.
// Widening before the shift keeps a first byte of 0x80 or more out of the sign bit of an int.
uint32_t ReadU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Lets a unique_ptr own an exchange, so that a test that leaves early through a failed ASSERT
// still destroys it.
struct KeyexDeleter
{
    void operator()(vce_keyex* k) const { vce_keyex_destroy(k); }
};
using Keyex = std::unique_ptr<vce_keyex, KeyexDeleter>;

// A client keyed against the peer through the whole exchange in memory.
Keyex KeyedClient(KeyexPeer& peer, int kind)
{
    Keyex client(vce_keyex_create(kind, 16));
    Buffer toServer(2048);
    // The steps must run in this order: the peer answers the hello with its parameters, and the
    // client step reads those before it can write its own value.
    EXPECT_EQ(keyex_start_client(client.get(), &toServer.stream), 0);
    const Bytes parameters = peer.TakeExchange(toServer.Used());
    Buffer fromServer(parameters, 2048);
    Buffer clientValue(2048);
    // A result of 1 means the client is keyed and its value is written. 0 would mean that it still
    // waits for bytes, and a negative result is an error code.
    EXPECT_EQ(keyex_client_step(client.get(), &fromServer.stream, &clientValue.stream), 1);
    // This second call hands over the client's value, which the peer needs to reach the same key.
    // It leaves nothing that the client has to read, so the reply is dropped.
    peer.TakeExchange(clientValue.Used());
    EXPECT_TRUE(peer.IsKeyed());
    return client;
}

// Sets the same chosen key on a keyed client and its peer.
void ChooseKey(vce_keyex* client, KeyexPeer& peer, const char* hex)
{
    // Replaces the key that the exchange agreed on, which a test cannot know beforehand, with one
    // for which it can work out the expected bytes. Both sides must change, or the peer could no
    // longer decipher.
    keyex_set_keys(client, hex);
    keyex_set_keys(peer.Keyex(), hex);
}

// Makes a single encoder call and so a single block. Plaintext above the payload limit of the
// cipher would be cut, so callers pass short input. The cipher is chosen by the kind stored in the
// exchange.
Bytes Encode(vce_keyex* k, const Bytes& plain)
{
    Buffer in(plain, 65536);
    Buffer out(65536);
    EXPECT_GT(vce_encoder_for(vce_keyex_cipher_kind(k))(k, &in.stream, &out.stream), 0);
    return out.Used();
}

} // namespace

TEST(VceCipher, ClientHelloCarriesVersionOneAndKeyLength)
{
    Keyex client(vce_keyex_create(VCE_CIPHER_BLOWFISH, 16));
    Buffer out(64);
    ASSERT_EQ(keyex_start_client(client.get(), &out.stream), 0);
    // Two big-endian words: version 1, then the key length of 16 bytes.
    EXPECT_EQ(out.Used(), (Bytes{0, 0, 0, 1, 0, 0, 0, 0x10}));
    EXPECT_EQ(vce_keyex_state(client.get()), VCE_KEYEX_WAITING);
}

TEST(VceCipher, OnlyBlowfishAndRijndaelWithSixteenByteKeysAreMade)
{
    EXPECT_EQ(vce_keyex_create(0, 16), nullptr);
    EXPECT_EQ(vce_keyex_create(4, 16), nullptr);
    // Kind 1 is valid with sixteen bytes, so here the key length alone causes the refusal.
    EXPECT_EQ(vce_keyex_create(1, 8), nullptr);
}

TEST(VceCipher, ExchangeGivesBothSidesTheSameSixteenKeyBytes)
{
    for (int kind : {1, 2}) {
        KeyexPeer peer(kind);
        Keyex client = KeyedClient(peer, kind);
        uint8_t a[16], b[16];
        ASSERT_EQ(vce_keyex_get_key(client.get(), a, 16), 16);
        ASSERT_EQ(vce_keyex_get_key(peer.Keyex(), b, 16), 16);
        EXPECT_EQ(0, std::memcmp(a, b, 16)) << "kind " << kind;
        EXPECT_EQ(vce_keyex_state(client.get()), VCE_KEYEX_KEYED);
    }
}

TEST(VceCipher, ServerAnswersWrongVersionOrKeyLengthWithItsStatus)
{
    struct Case { Bytes hello; uint32_t status; };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 0, 16}, 0},
        {{0, 0, 0, 2, 0, 0, 0, 16}, 3},
        {{0, 0, 0, 1, 0, 0, 0, 8}, 4},
    };
    for (const Case& c : cases) {
        KeyexPeer peer(1);
        const Bytes reply = peer.TakeExchange(c.hello);
        // The reads below end at offset 13, so this check keeps them inside the reply, also when
        // the server refuses the hello.
        ASSERT_GE(reply.size(), 16u);
        EXPECT_EQ(ReadU32(reply.data()), c.status);
        EXPECT_EQ(ReadU32(reply.data() + 4), 1u);   // generator "2"
        // The offset is 9 because the status takes 4 bytes, the generator's length 4 and its
        // single digit 1. The lengths count hexadecimal digits, 4 bits each.
        EXPECT_EQ(ReadU32(reply.data() + 9), 256u);  // the 1024-bit modulus in 256 digits
    }
}

namespace {

// Three times a number in hexadecimal digits (an odd composite when the number is odd).
std::string TimesThree(const std::string& hex)
{
    // One digit more than the input is enough, since the last carry is at most 2: 15 * 3 + 2 = 47,
    // and 47 >> 4 = 2.
    std::string out(hex.size() + 1, '0');
    int carry = 0;
    // Works from the last digit to the first, as carries travel that way. The decrement inside the
    // condition lets the unsigned index reach 0 and stop without wrapping.
    for (size_t i = hex.size(); i-- > 0;) {
        const char c = hex[i];
        // Setting bit 0x20 turns upper-case letters into lower-case ones, so both spellings are
        // read.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        // For "ff", the last digit gives 45, which writes d and carries 2. The first gives 47,
        // which writes f and carries 2. The result is "2fd", or 765 = 3 * 255.
        const int v = digit * 3 + carry;
        out[i + 1] = "0123456789abcdef"[v & 15];
        carry = v >> 4;
    }
    out[0] = "0123456789abcdef"[carry];
    // Drops the spare digit when nothing was carried into it: "5" becomes "0f" and then "f".
    return out[0] == '0' ? out.substr(1) : out;
}

// The digits of a group prime that libcrypto carries.
std::string PrimeText(BIGNUM* (*prime)(BIGNUM*))
{
    // Given a null argument, the libcrypto function allocates the number, and the caller has to
    // free it.
    BIGNUM* p = prime(nullptr);
    char* text = p != nullptr ? BN_bn2hex(p) : nullptr;
    // The digits are copied before the text is freed. A failure in libcrypto gives an empty
    // string, which the callers assert against before they use the prime.
    const std::string digits = text != nullptr ? text : "";
    OPENSSL_free(text);
    BN_free(p);
    return digits;
}

// Client steps against parameters of each modulus in turn, all sharing one kept modulus: each
// step's result and the full proofs made up to it.
struct S_PROOF_STEP { const char* name; std::string modulus; int result; int proofs; };

// The proof counts are running totals over the list, so the order of the steps matters, and
// inserting one can change the number expected of those after it.
void RunProofSteps(const std::vector<S_PROOF_STEP>& steps)
{
    struct ProvenFree
    {
        void operator()(vce_proven_modulus* m) const { vce_proven_modulus_destroy(m); }
    };
    // Declared outside the loop so that it outlives each client that shares it and carries its
    // kept number from one step to the next.
    std::unique_ptr<vce_proven_modulus, ProvenFree> proven(vce_proven_modulus_create());
    for (const S_PROOF_STEP& s : steps) {
        Keyex client(vce_keyex_create(VCE_CIPHER_RIJNDAEL, 16));
        vce_keyex_share_proven_modulus(client.get(), proven.get());
        Buffer hello(16);
        // The client must have sent its hello before it can take parameters. The bytes themselves
        // do not matter here.
        keyex_start_client(client.get(), &hello.stream);
        // The arguments are the status, the generator, the modulus and the server's value, the
        // last three as hexadecimal text.
        Buffer in(KeyexPeer::Parameters(0, "2", s.modulus, "1234"), 4096);
        Buffer out(2048);
        EXPECT_EQ(keyex_client_step(client.get(), &in.stream, &out.stream), s.result) << s.name;
        EXPECT_EQ(vce_proven_modulus_proofs(proven.get()), s.proofs) << s.name;
        // Compares two truth values: the client must be keyed after a result of 1 and must not be
        // after any other.
        EXPECT_EQ(vce_keyex_state(client.get()) == VCE_KEYEX_KEYED, s.result == 1) << s.name;
    }
}

} // namespace

TEST(VceCipher, ClientRefusesParametersThatMakeNoSoundGroup)
{
    const std::string p = KeyexPeer::Modulus();
    std::string even = p;
    // A last hexadecimal digit of e makes the number even, whatever the digits before it.
    even.back() = 'e';
    const std::string shortModulus = p.substr(2);   // 1016 bits
    std::string pMinusOne = p;
    // Lowering one character is enough without a borrow. The prime is odd, so its last digit is
    // never 0 or a, the two whose preceding character is not the digit one lower.
    pMinusOne.back() = static_cast<char>(pMinusOne.back() - 1);
    struct Case { const char* name; Bytes parameters; int result; };
    // Each failing case departs from the accepted one in one argument. Server values 1 and p - 1
    // are refused because their powers can only be 1 or p - 1, which would give away the shared
    // value. The text of 2^1024 + 1 has 257 digits: a 1, 255 zeros and a 1. Numbers with too many
    // digits get the range code, not the refusal.
    const Case cases[] = {
        {"accepted", KeyexPeer::Parameters(0, "2", p, "1234"), 1},
        {"status 4", KeyexPeer::Parameters(4, "2", p, "1234"), VCE_KEYEX_E_REFUSED},
        {"1-bit modulus", KeyexPeer::Parameters(0, "2", "1", "1234"), VCE_KEYEX_E_REFUSED},
        {"server value 1", KeyexPeer::Parameters(0, "2", p, "1"), VCE_KEYEX_E_REFUSED},
        {"server value p - 1", KeyexPeer::Parameters(0, "2", p, pMinusOne), VCE_KEYEX_E_REFUSED},
        {"generator 1", KeyexPeer::Parameters(0, "1", p, "1234"), VCE_KEYEX_E_REFUSED},
        {"even modulus", KeyexPeer::Parameters(0, "2", even, "1234"), VCE_KEYEX_E_REFUSED},
        {"modulus under 1024 bits", KeyexPeer::Parameters(0, "2", shortModulus, "1234"), VCE_KEYEX_E_REFUSED},
        {"composite 2^1024 + 1", KeyexPeer::Parameters(0, "2", "1" + std::string(255, '0') + "1", "1234"),
         VCE_KEYEX_E_REFUSED},
        {"composite p * 3", KeyexPeer::Parameters(0, "2", TimesThree(p), "1234"), VCE_KEYEX_E_REFUSED},
        {"signed value", KeyexPeer::Parameters(0, "2", p, "-1234"), VCE_KEYEX_E_REFUSED},
        {"non-hex digit", KeyexPeer::Parameters(0, "2", p, "12G4"), VCE_KEYEX_E_REFUSED},
        {"empty value", KeyexPeer::Parameters(0, "2", p, ""), VCE_KEYEX_E_REFUSED},
        {"generator of 63 digits", KeyexPeer::Parameters(0, std::string(63, '2'), p, "1234"), VCE_KEYEX_E_RANGE},
        {"modulus of 1023 digits", KeyexPeer::Parameters(0, "2", std::string(1023, 'f'), "1234"), VCE_KEYEX_E_RANGE},
    };
    for (const Case& c : cases) {
        // A new client for each case, so that a refusal cannot affect the next one.
        Keyex client(vce_keyex_create(2, 16));
        Buffer hello(16);
        keyex_start_client(client.get(), &hello.stream);
        Buffer in(c.parameters, 4096);
        Buffer out(2048);
        EXPECT_EQ(keyex_client_step(client.get(), &in.stream, &out.stream), c.result) << c.name;
        // A refused exchange must leave no client value behind for the caller to send.
        if (c.result < 0) {
            EXPECT_EQ(out.stream.used, 0) << c.name;
            EXPECT_NE(vce_keyex_state(client.get()), VCE_KEYEX_KEYED) << c.name;
        }
    }
}

// The kit's kept modulus spares the proof of the very number proved before and nothing else: a
// composite is proved (and refused) every time and never kept, and another prime takes its place.
TEST(VceCipher, AKeptModulusSparesOnlyTheSameNumberItsProof)
{
    const std::string p = KeyexPeer::Modulus();
    const std::string q = PrimeText(BN_get_rfc3526_prime_1536);
    ASSERT_FALSE(q.empty());
    const std::string composite = TimesThree(p);
    // The composites raise the count without displacing p, so p costs nothing at count 4. Then q
    // takes the single kept place, and p has to be proved again as the sixth proof.
    RunProofSteps({
        {"first group", p, 1, 1},
        {"same group", p, 1, 1},
        {"composite p * 3", composite, VCE_KEYEX_E_REFUSED, 2},
        {"composite again", composite, VCE_KEYEX_E_REFUSED, 3},
        {"composite 2^1024 + 1", "1" + std::string(255, '0') + "1", VCE_KEYEX_E_REFUSED, 4},
        {"first group after the composites", p, 1, 4},
        {"another prime", q, 1, 5},
        {"another prime again", q, 1, 5},
        {"first group back", p, 1, 6},
    });
}

// A modulus above 2048 bits is refused before it is proved: the proof of the 4088 bits that the
// length field allows held the game's thread for seconds. 2048 bits and the server's 1024-bit
// group still key.
TEST(VceCipher, AModulusAbove2048BitsIsRefusedBeforeAnyProof)
{
    const std::string longPrime =
        KeyexPeer::ModulusOf(testing_support::ReadTestInput("found-connection-rijndael-3.bin"));
    // 1022 digits of 4 bits are 4088 bits. The length matters: 1023 digits would fail with the
    // range code instead of the refusal expected below.
    ASSERT_EQ(longPrime.size(), 1022u);
    const std::string p2048 = PrimeText(BN_get_rfc3526_prime_2048);
    ASSERT_FALSE(p2048.empty());
    // The count stays 0 through both refusals, which shows that the size check comes before the
    // proof. The second modulus is one bit above the limit, the third exactly on it.
    RunProofSteps({
        {"4088-bit prime", longPrime, VCE_KEYEX_E_REFUSED, 0},
        {"2^2048 + 1, 2049 bits", "1" + std::string(511, '0') + "1", VCE_KEYEX_E_REFUSED, 0},
        {"2048-bit prime", p2048, 1, 1},
        {"the server's 1024-bit group", KeyexPeer::Modulus(), 1, 2},
    });
}

TEST(VceCipher, ClientWaitsForTheWholeParametersMessage)
{
    const Bytes whole = KeyexPeer::Parameters(0, "2", KeyexPeer::Modulus(), "1234");
    Keyex client(vce_keyex_create(1, 16));
    Buffer hello(16);
    keyex_start_client(client.get(), &hello.stream);
    // The cuts run from an empty stream, through the fixed fields at the front, to a message that
    // lacks just its last byte.
    for (size_t cut : {size_t(0), size_t(15), size_t(16), size_t(20), whole.size() - 1}) {
        Buffer in(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)), 4096);
        Buffer out(2048);
        EXPECT_EQ(keyex_client_step(client.get(), &in.stream, &out.stream), 0) << cut;
        // A waiting step must take nothing, because the next attempt reads the message again from
        // its start.
        EXPECT_EQ(in.stream.used, static_cast<int>(cut));
    }
    // The client value needs 4 + x bytes of room.
    Buffer in(whole, 4096);
    // The message is whole this time, so the result is an error for missing room and not the 0 of
    // a client that waits. The same client is used, since the earlier waits did not spoil it.
    Buffer tight(8);
    EXPECT_EQ(keyex_client_step(client.get(), &in.stream, &tight.stream), VCE_KEYEX_E_NOROOM);
}

TEST(VceCipher, NumbersAreWrittenInUpperCaseWithoutLeadingZeroBytes)
{
    struct Case { Bytes value; const char* text; };
    // Whole zero bytes are dropped but not a single zero digit, so 0x0F stays "0F". A value of
    // zero and an empty one both give one "0".
    const Case cases[] = {
        {{0x00, 0x00, 0x12, 0xAB}, "12AB"},
        {{0x0F}, "0F"},
        {{0x00, 0x00}, "0"},
        {{}, "0"},
    };
    for (const Case& c : cases) {
        char text[16];
        // The result is the length of the text without its terminator.
        EXPECT_EQ(vce_keyex_hex_text(c.value.data(), static_cast<int>(c.value.size()), text, sizeof text),
                  static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(VceCipher, KeyIsTheSharedValuesFirstSixteenBytesAfterLeadingZeros)
{
    Keyex k(vce_keyex_create(1, 16));
    const uint8_t shared[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};
    char text[64];
    // The leading zero byte is dropped, and the 19 bytes left make 38 digits.
    ASSERT_EQ(vce_keyex_hex_text(shared, 20, text, sizeof text), 38);
    keyex_set_keys(k.get(), text);
    uint8_t key[16];
    ASSERT_EQ(vce_keyex_get_key(k.get(), key, 16), 16);
    // The key starts at the second byte and runs from 0x01 to 0x10. The last three bytes of the
    // shared value are not used.
    EXPECT_EQ(0, std::memcmp(key, shared + 1, 16));

    // Setting keys on an exchange that already has them returns 0.
    EXPECT_EQ(keyex_set_keys(k.get(), text), 0);
}

TEST(VceCipher, SharedValueThatDoesNotFillTheKeyIsRefused)
{
    // Sixteen bytes need 32 digits. The last case is one digit short and is refused, not filled up
    // with a zero.
    const struct { const char* name; const char* text; } cases[] = {
        {"two bytes", "ABCDE"},
        {"one digit", "7"},
        {"fifteen bytes", "000102030405060708090A0B0C0D0E"},
        {"31 digits", "000102030405060708090A0B0C0D0E0"},
    };
    for (const auto& c : cases) {
        Keyex k(vce_keyex_create(1, 16));
        EXPECT_EQ(keyex_set_keys(k.get(), c.text), VCE_KEYEX_E_REFUSED) << c.name;
        uint8_t key[16];
        EXPECT_EQ(vce_keyex_get_key(k.get(), key, 16), 0) << c.name;
        EXPECT_NE(vce_keyex_state(k.get()), VCE_KEYEX_KEYED) << c.name;
    }
}

TEST(VceCipher, RijndaelKeyLowersEveryHighHalfByteByNine)
{
    struct Case { uint8_t key; uint8_t aes; };
    // Each half-byte is treated by itself, and one above 9 loses 9: in 0xAB, A (10) becomes 1 and
    // B (11) becomes 2, giving 0x12. In 0x9A the 9 stays and A becomes 1, giving 0x91.
    const Case cases[] = {{0x12, 0x12}, {0x90, 0x90}, {0xAB, 0x12}, {0xFF, 0x66}, {0x9A, 0x91}, {0xC3, 0x33}};
    for (const Case& c : cases) {
        uint8_t key[16] = {c.key};
        uint8_t aes[16];
        vce_rijndael_key_from(key, aes);
        EXPECT_EQ(aes[0], c.aes) << int(c.key);
    }
}

TEST(VceCipher, RijndaelBlocksAreAesOfTheLoweredKey)
{
    KeyexPeer peer(2);
    Keyex client = KeyedClient(peer, 2);
    ChooseKey(client.get(), peer, "1299ABFF00112233445566778899AABB");
    const Bytes plain = {'a', 'b', 'c'};
    const Bytes block = Encode(client.get(), plain);
    // Three bytes are padded to one AES block of 16, after a header of 8.
    ASSERT_EQ(block.size(), 24u);

    // The chosen key after the lowering: AB becomes 12, FF becomes 66, AA becomes 11 and BB
    // becomes 22. The other bytes have no half-byte above 9 and stay.
    const uint8_t lowered[16] = {0x12, 0x99, 0x12, 0x66, 0x00, 0x11, 0x22, 0x33,
                                 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x11, 0x22};
    AES_KEY reference;
    AES_set_encrypt_key(lowered, 128, &reference);
    // The initializer fills the rest with zeros, which is also the padding the sender must use for
    // the comparison to hold.
    uint8_t expected[16] = {'a', 'b', 'c'};
    AES_encrypt(expected, expected, &reference);
    EXPECT_EQ(Bytes(block.begin() + 8, block.end()), Bytes(expected, expected + 16));
    EXPECT_EQ(peer.Decipher(block), plain);
}

TEST(VceCipher, BlowfishHalvesAreLittleEndian)
{
    KeyexPeer peer(1);
    Keyex client = KeyedClient(peer, 1);
    ChooseKey(client.get(), peer, "000102030405060708090A0B0C0D0E0F");
    const Bytes plain = {1, 2, 3, 4, 5, 6, 7};
    const Bytes block = Encode(client.get(), plain);
    ASSERT_EQ(block.size(), 16u);

    const uint8_t key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    BF_KEY reference;
    BF_set_key(&reference, 16, key);
    // The plaintext with one zero of padding, read low byte first: 1, 2, 3, 4 gives 0x04030201 and
    // 5, 6, 7, 0 gives 0x00070605.
    BF_LONG halves[2] = {0x04030201u, 0x00070605u};
    BF_encrypt(halves, &reference);
    Bytes expected;
    // The enciphered halves are written out low byte first as well.
    for (BF_LONG h : halves)
        for (int i = 0; i < 4; ++i)
            expected.push_back(static_cast<uint8_t>(h >> (8 * i)));
    EXPECT_EQ(Bytes(block.begin() + 8, block.end()), expected);

    // The usual big-endian order gives other bytes.
    uint8_t usual[8] = {1, 2, 3, 4, 5, 6, 7, 0};
    // This libcrypto call loads and stores the halves high byte first, which makes it the
    // counterexample. The key and the padded plaintext are the same as above.
    BF_ecb_encrypt(usual, usual, &reference, BF_ENCRYPT);
    EXPECT_NE(Bytes(block.begin() + 8, block.end()), Bytes(usual, usual + 8));
    EXPECT_EQ(peer.Decipher(block), plain);
}

TEST(VceCipher, SenderAlwaysPadsToOneMoreCipherBlock)
{
    struct Case { int kind; int payload; uint32_t enciphered; };
    // The enciphered length is (payload / block + 1) * block, with blocks of 8 for kind 1 and 16
    // for kind 2. A payload of 16 under Blowfish gives 24, a full block of padding, while 15 gives
    // 16.
    const Case cases[] = {{1, 7, 8}, {1, 15, 16}, {1, 16, 24}, {2, 32, 48}, {2, 1, 16}};
    for (const Case& c : cases) {
        KeyexPeer peer(c.kind);
        Keyex client = KeyedClient(peer, c.kind);
        Bytes plain(static_cast<size_t>(c.payload));
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i * 7 + 1);
        const Bytes block = Encode(client.get(), plain);
        ASSERT_EQ(block.size(), 8 + c.enciphered);
        EXPECT_EQ(ReadU32(block.data()), c.enciphered);
        EXPECT_EQ(ReadU32(block.data() + 4), static_cast<uint32_t>(c.payload));
        EXPECT_EQ(peer.Decipher(block), plain);
    }
}

TEST(VceCipher, SenderCutsPlaintextAtThePayloadLimit)
{
    struct Case { int kind; int total; int first; };
    // With its padding, 8136 becomes 8144 enciphered bytes. The second call takes what is left:
    // 1866 bytes for Rijndael and 7288 for Blowfish.
    const Case cases[] = {{2, 10002, 8136}, {1, 40000, 32712}};
    for (const Case& c : cases) {
        KeyexPeer peer(c.kind);
        Keyex client = KeyedClient(peer, c.kind);
        Buffer in(Bytes(static_cast<size_t>(c.total), 0x5A), 65536);
        Buffer out(65536);
        const vce_encoder_t encode = vce_encoder_for(c.kind);
        EXPECT_EQ(encode(client.get(), &in.stream, &out.stream), c.first);
        EXPECT_EQ(encode(client.get(), &in.stream, &out.stream), c.total - c.first);
        EXPECT_EQ(in.stream.used, 0);
        // The output holds two blocks in a row, which the peer joins into the whole plaintext.
        EXPECT_EQ(peer.Decipher(out.Used()), Bytes(static_cast<size_t>(c.total), 0x5A));
    }
}

TEST(VceCipher, BlockWaitsForRoomWithItsPadding)
{
    KeyexPeer peer(1);
    Keyex client = KeyedClient(peer, 1);
    Buffer in(Bytes(16, 1), 64);
    // The block needs 8 + 24 = 32 bytes and finds 24. The encoder then returns 0 and changes
    // neither stream, so the call can be repeated once there is room.
    Buffer out(8 + 16);   // room for the payload, not for its padding block
    EXPECT_EQ(vce_blowfish_encoder(client.get(), &in.stream, &out.stream), 0);
    EXPECT_EQ(in.stream.used, 16);
    EXPECT_EQ(out.stream.used, 0);
}

TEST(VceCipher, DecoderRefusesBadBlockHeaders)
{
    struct Case { const char* name; int kind; uint32_t enciphered; uint32_t payload; int bytesAfterHeader; int result; };
    // A length out of range or negative is refused from the header alone, but alignment is checked
    // only once the block is complete, so 12 with 8 bytes present still waits. For Rijndael, 8184
    // is not a multiple of 16, while 8176 is 511 * 16 and passes. Success returns the bytes taken,
    // header included.
    const Case cases[] = {
        {"Blowfish 32768, header only", 1, 32768, 0, 0, VCE_KEYEX_E_RANGE},
        {"Blowfish 12, incomplete", 1, 12, 12, 8, 0},
        {"Blowfish 12, complete", 1, 12, 12, 12, VCE_BLOCK_E_UNALIGNED},
        {"negative length", 1, 0x80000000u, 0, 0, VCE_BLOCK_E_NEGATIVE},
        {"payload above length", 1, 16, 17, 16, VCE_BLOCK_E_PAYLOAD},
        {"negative payload", 2, 16, 0xFFFFFFFFu, 16, VCE_BLOCK_E_PAYLOAD},
        {"Rijndael 8192", 2, 8192, 0, 0, VCE_KEYEX_E_RANGE},
        {"Rijndael 8184, complete", 2, 8184, 0, 8184, VCE_BLOCK_E_UNALIGNED},
        {"Rijndael 8176", 2, 8176, 8176, 8176, 8 + 8176},
    };
    for (const Case& c : cases) {
        KeyexPeer peer(c.kind);
        Keyex client = KeyedClient(peer, c.kind);
        Bytes bytes(8 + static_cast<size_t>(c.bytesAfterHeader), 0);
        for (int i = 0; i < 4; ++i) {
            // Writes both header words high byte first, with shifts of 24, 16, 8 and 0.
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(c.enciphered >> (24 - 8 * i));
            bytes[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(c.payload >> (24 - 8 * i));
        }
        Buffer in(bytes, 40000);
        Buffer plain(40000);
        EXPECT_EQ(vce_decoder_for(c.kind)(client.get(), &in.stream, &plain.stream), c.result) << c.name;
    }
}

TEST(VceCipher, DecoderWaitsForPlaintextRoom)
{
    KeyexPeer peer(2);
    Keyex client = KeyedClient(peer, 2);
    const Bytes block = peer.Encipher(Bytes(20, 3));
    Buffer in(block, 256);
    // One byte short of the payload. The 20 bytes travel as 32 enciphered ones, so the block is 40
    // bytes long and stays in the input until there is room.
    Buffer plain(19);
    EXPECT_EQ(vce_rijndael_decoder(client.get(), &in.stream, &plain.stream), 0);
    EXPECT_EQ(in.stream.used, static_cast<int>(block.size()));
    // Room for the payload is enough; the padding needs none.
    Buffer roomy(20);
    EXPECT_EQ(vce_rijndael_decoder(client.get(), &in.stream, &roomy.stream), static_cast<int>(block.size()));
    EXPECT_EQ(roomy.Used(), Bytes(20, 3));
}

TEST(VceCipher, PlainKindMovesBytesUnchanged)
{
    Buffer in(Bytes{1, 2, 3, 4, 5}, 16);
    Buffer out(3);
    // The plain encoder works without an exchange. It takes the 3 bytes that fit and moves the
    // other 2 to the front.
    EXPECT_EQ(vce_plain_encoder(nullptr, &in.stream, &out.stream), 3);
    EXPECT_EQ(out.Used(), (Bytes{1, 2, 3}));
    EXPECT_EQ(in.Used(), (Bytes{4, 5}));
}

// What the sender took is zeroed in the plaintext stream; the rest moves to its front unchanged.
TEST(VceCipher, SendersZeroThePlaintextTheyTake)
{
    struct Case { const char* name; int kind; int total; int room; int taken; };
    const Case cases[] = {
        {"plain, cut by the room", 0, 5, 3, 3},
        {"Blowfish, whole", 1, 16, 65536, 16},
        {"Rijndael, whole", 2, 33, 65536, 33},
        {"Rijndael, cut at the payload limit", 2, 10002, 65536, 8136},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KeyexPeer> peer;
        Keyex client;
        // Kind 0 keeps a null client, as the plain encoder needs no keys.
        if (c.kind != 0) {
            peer = std::make_unique<KeyexPeer>(c.kind);
            client = KeyedClient(*peer, c.kind);
        }
        Bytes plain(static_cast<size_t>(c.total));
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i % 251 + 1);
        // The fill values run from 1 to 251 and are never zero, so a byte left behind cannot pass
        // for a cleared one. The capacity equals the content, so everything past the used part was
        // plaintext before.
        Buffer in(plain, c.total);
        Buffer out(c.room);
        EXPECT_EQ(vce_encoder_for(c.kind)(client.get(), &in.stream, &out.stream), c.taken) << c.name;
        EXPECT_EQ(in.Used(), Bytes(plain.begin() + c.taken, plain.end())) << c.name;
        EXPECT_EQ(Bytes(in.bytes.begin() + in.stream.used, in.bytes.end()),
                  Bytes(static_cast<size_t>(c.total - in.stream.used), 0))
            << c.name;
    }
}

TEST(VceCipher, TakingFromAStreamZeroesTheRoomItLeaves)
{
    struct Case { int count; Bytes left; };
    // A count above the four bytes held, such as 9, empties the stream like a count of 4.
    const Case cases[] = {{0, {1, 2, 3, 4}}, {1, {2, 3, 4}}, {3, {4}}, {4, {}}, {9, {}}};
    for (const Case& c : cases) {
        Buffer b(Bytes{1, 2, 3, 4}, 6);
        vce_stream_take(&b.stream, c.count);
        EXPECT_EQ(b.Used(), c.left) << c.count;
        Bytes whole = c.left;
        // The expected storage is the bytes left followed by zeros up to the capacity of 6, so the
        // check also covers the room past the used part.
        whole.resize(6, 0);
        EXPECT_EQ(b.bytes, whole) << c.count;
    }
}

TEST(VceCipher, BlocksNeedKeys)
{
    Keyex client(vce_keyex_create(1, 16));
    Buffer in(Bytes{1}, 16);
    Buffer out(64);
    // The exchange was made but never run, so there is no key. The encoders report this as an
    // error and not as the 0 that means wait.
    EXPECT_EQ(vce_blowfish_encoder(client.get(), &in.stream, &out.stream), VCE_KEYEX_E_CIPHER);
    EXPECT_EQ(vce_rijndael_encoder(client.get(), &in.stream, &out.stream), VCE_KEYEX_E_CIPHER);
}

}  // namespace CALYXO_TEST_FILE

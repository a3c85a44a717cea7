/*
 * Agrees a secret key between a client and a server by a Diffie-Hellman exchange, then moves data
 * between byte streams as Blowfish or AES records, or as plain copies. The client sends a hello,
 * the server answers with generator, modulus and its public value, and the client replies with its
 * own; both then cut the key from the shared value's hex text. The state goes from start through
 * waiting to keyed, and the record coders refuse to work before the last. While a message or
 * record is incomplete, the steps and Decode return 0 and leave the input in place, so the call
 * can be repeated.
 */
#include "Platform/VCE/VceCipher.h"

#include "Platform/VCE/VceLog.h"
#include "Platform/VCE/VceRandom.h"

// The kit needs the low-level block calls: the build leaves out the legacy provider that the
// envelope interface needs for Blowfish.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kVersion = 1;
constexpr int kExponentBytes = 20;   // 160-bit secret exponents

} // namespace

// One side's exchange and its ciphers. A key schedule may be used only once nState is
// VCE_KEYEX_KEYED and the ready flag of its direction is set.
struct vce_keyex
{
    int nCipherKind = 0;
    int nKeyLength = 0;
    int nState = VCE_KEYEX_START;
    uint8_t key[VCE_KEYEX_KEY_LENGTH] = {};
    int nKeySet = 0;
    // The schedules are built at the first record in each direction; setting a new key clears both
    // flags so that an old schedule is not used again.
    bool bSendReady = false;
    bool bReceiveReady = false;
    BF_KEY sendBlowfish = {};
    BF_KEY receiveBlowfish = {};
    AES_KEY sendAes = {};
    AES_KEY receiveAes = {};
    // Server side between its two steps.
    BIGNUM* pExponent = nullptr;
    BIGNUM* pModulus = nullptr;
    // The kit's modulus last proved prime (not owned); null: every modulus is proved.
    vce_proven_modulus* pProven = nullptr;
};

// Memory of one proved modulus, which several exchanges may share through a bare pointer. It owns
// pModulus; nProofs counts the tests begun, also those that found a composite.
struct vce_proven_modulus
{
    BIGNUM* pModulus = nullptr;
    int nProofs = 0;
};

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t ReadU32Le(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteU32Le(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Wipes the digits before release, since secret exponents and shared values are held in this
// pointer type.
struct BnFree
{
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree
{
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
};

// Reads a received number: hexadecimal digits only, at least one. Null when the text is anything
// else (BN_hex2bn alone would take a sign).
Bn ReadNumber(const uint8_t* text, int length)
{
    if (length < 1)
        return nullptr;
    std::string digits(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    for (char c : digits)
        if (HexValue(c) < 0)
            return nullptr;
    BIGNUM* n = nullptr;
    // The digits were checked one by one above, so a zero byte inside the text cannot hide a tail
    // from c_str(). BN_hex2bn returns the number of characters it read, and anything but length
    // means failure.
    if (BN_hex2bn(&n, digits.c_str()) != length) {
        BN_free(n);
        return nullptr;
    }
    return Bn(n);
}

// A number the exchange can use with the modulus: 2 <= n <= p - 2.
bool InGroup(const BIGNUM* n, const BIGNUM* p)
{
    Bn upper(BN_dup(p));
    if (!upper || !BN_sub_word(upper.get(), 2))
        return false;
    // Leaves out 0, 1 and p - 1, whose powers could give a shared value of only 0, 1 or p - 1.
    // With p = 23 the numbers 2 to 21 pass.
    return BN_cmp(n, BN_value_one()) > 0 && BN_cmp(n, upper.get()) <= 0;
}

// A modulus worth using: odd, of 1024 to 2048 bits and prime by libcrypto's test (a composite
// modulus makes no group, and its factors would let a listener work the shared value out). A
// longer one is refused before any proof, which would hold up the game's thread for seconds.
// The very number proved prime before needs no second proof; any other one is proved and, when
// prime, remembered instead.
bool UsableModulus(const BIGNUM* p, vce_proven_modulus* proven)
{
    const int bits = BN_num_bits(p);
    if (!BN_is_odd(p) || bits < VCE_KEYEX_MODULUS_BITS_MIN || bits > VCE_KEYEX_MODULUS_BITS_MAX)
        return false;
    if (proven && proven->pModulus && BN_cmp(p, proven->pModulus) == 0)
        return true;
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    if (!ctx)
        return false;
    if (proven)
        ++proven->nProofs;
    if (BN_check_prime(p, ctx.get(), nullptr) != 1)
        return false;
    // Failing to copy does not undo the proof: the modulus is still used, only a later exchange
    // has to prove it again.
    if (proven) {
        BIGNUM* kept = BN_dup(p);
        if (kept) {
            BN_free(proven->pModulus);
            proven->pModulus = kept;
        }
    }
    return true;
}

// Upper-case hexadecimal of the number without leading zero bytes ("0" for zero).
std::string HexText(const BIGNUM* n)
{
    const int bytes = BN_num_bytes(n);
    std::string bin(static_cast<size_t>(bytes), '\0');
    if (bytes > 0)
        BN_bn2bin(n, reinterpret_cast<unsigned char*>(&bin[0]));
    std::string text(static_cast<size_t>(bytes) * 2 + 2, '\0');
    const int length = vce_keyex_hex_text(reinterpret_cast<const uint8_t*>(bin.data()), bytes, &text[0],
                                          static_cast<int>(text.size()));
    if (!bin.empty())
        OPENSSL_cleanse(&bin[0], bin.size());
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// clear() alone need not overwrite the characters in memory, so they are zeroed first.
void Wipe(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

Bn FreshExponent()
{
    uint8_t raw[kExponentBytes];
    if (!vce_random_bytes(raw, kExponentBytes))
        return nullptr;
    Bn e(BN_bin2bn(raw, kExponentBytes, nullptr));
    OPENSSL_cleanse(raw, sizeof raw);
    return e;
}

// base^e mod p as text; empty on failure.
std::string PowerText(const BIGNUM* base, const BIGNUM* e, const BIGNUM* p)
{
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    Bn r(BN_new());
    if (!ctx || !r || !BN_mod_exp(r.get(), base, e, p, ctx.get()))
        return std::string();
    return HexText(r.get());
}

bool Room(const vce_stream* s, int64_t count)
{
    return static_cast<int64_t>(s->capacity) - s->used >= count;
}

// Has no room test of its own: callers must first have asked Room or limited the count to the free
// space.
void Put(vce_stream* s, const void* data, int count)
{
    std::memcpy(s->data + s->used, data, static_cast<size_t>(count));
    s->used += count;
}

void PutU32(vce_stream* s, uint32_t v)
{
    WriteU32(s->data + s->used, v);
    s->used += 4;
}

// Cipher block functions over one block in place.
void BlowfishBlock(uint8_t* block, const BF_KEY* key, bool encipher)
{
    // The halves are little-endian: bytes 0..3 the left half, bytes 4..7 the right half.
    BF_LONG halves[2] = {ReadU32Le(block), ReadU32Le(block + 4)};
    // BF_encrypt works on two words and leaves byte order to the caller. Bytes 01 02 03 04 load as
    // 0x04030201, whereas BF_ecb_encrypt would load 0x01020304, so switching to that call would
    // change the data on the wire.
    if (encipher)
        BF_encrypt(halves, key);
    else
        BF_decrypt(halves, key);
    WriteU32Le(block, halves[0]);
    WriteU32Le(block + 4, halves[1]);
}

// The kind must match because the schedules are built for nCipherKind while Encode and Decode pick
// the block function by their own argument.
bool Keyed(const vce_keyex* k, int kind)
{
    return k && k->nCipherKind == kind && k->nState == VCE_KEYEX_KEYED;
}

bool PrepareSend(vce_keyex* k)
{
    if (k->bSendReady)
        return true;
    if (k->nCipherKind == 1) {
        BF_set_key(&k->sendBlowfish, VCE_KEYEX_KEY_LENGTH, k->key);
    } else {
        uint8_t aesKey[16];
        vce_rijndael_key_from(k->key, aesKey);
        const int rc = AES_set_encrypt_key(aesKey, 128, &k->sendAes);
        OPENSSL_cleanse(aesKey, sizeof aesKey);
        if (rc != 0)
            return false;
    }
    k->bSendReady = true;
    return true;
}

bool PrepareReceive(vce_keyex* k)
{
    if (k->bReceiveReady)
        return true;
    if (k->nCipherKind == 1) {
        BF_set_key(&k->receiveBlowfish, VCE_KEYEX_KEY_LENGTH, k->key);
    } else {
        uint8_t aesKey[16];
        vce_rijndael_key_from(k->key, aesKey);
        const int rc = AES_set_decrypt_key(aesKey, 128, &k->receiveAes);
        OPENSSL_cleanse(aesKey, sizeof aesKey);
        if (rc != 0)
            return false;
    }
    k->bReceiveReady = true;
    return true;
}

// Moves one record's worth of plain bytes into out: two big-endian words, enciphered length and
// payload length, then the enciphered body. Returns the number of plain bytes taken; what exceeds
// the limit stays in plain for the next call, and 0 means nothing to send or no room.
int Encode(vce_keyex* k, vce_stream* plain, vce_stream* out, int kind)
{
    if (!Keyed(k, kind) || !plain || !out)
        return VCE_KEYEX_E_CIPHER;
    if (plain->used <= 0)
        return 0;
    const int block = kind == 1 ? VCE_BLOWFISH_BLOCK : VCE_RIJNDAEL_BLOCK;
    const int limit = kind == 1 ? VCE_BLOWFISH_PAYLOAD_MAX : VCE_RIJNDAEL_PAYLOAD_MAX;
    const int payload = plain->used < limit ? plain->used : limit;
    // Always padded: a payload of whole blocks still gets one block of zero bytes.
    const int enciphered = payload / block * block + block;
    // With blocks of 8, a payload of 13 becomes 16 enciphered bytes and a payload of 16 becomes
    // 24; the header adds 8 more.
    if (!Room(out, 8 + static_cast<int64_t>(enciphered)))
        return 0;
    if (!PrepareSend(k))
        return VCE_KEYEX_E_CIPHER;
    uint8_t* head = out->data + out->used;
    WriteU32(head, static_cast<uint32_t>(enciphered));
    WriteU32(head + 4, static_cast<uint32_t>(payload));
    uint8_t* body = head + 8;
    std::memcpy(body, plain->data, static_cast<size_t>(payload));
    std::memset(body + payload, 0, static_cast<size_t>(enciphered - payload));
    for (int at = 0; at < enciphered; at += block) {
        if (kind == 1)
            BlowfishBlock(body + at, &k->sendBlowfish, true);
        else
            AES_encrypt(body + at, body + at, &k->sendAes);
    }
    out->used += 8 + enciphered;
    vce_stream_take(plain, payload);
    return payload;
}

// Undoes Encode for one record and appends its payload to plain. The result counts the bytes taken
// from in, header and padding included, whereas Encode counts payload; 0 means the record is
// incomplete or plain lacks room. Errors leave both streams untouched.
int Decode(vce_keyex* k, vce_stream* in, vce_stream* plain, int kind)
{
    if (!Keyed(k, kind) || !in || !plain)
        return VCE_KEYEX_E_CIPHER;
    if (in->used < 8)
        return 0;
    const int block = kind == 1 ? VCE_BLOWFISH_BLOCK : VCE_RIJNDAEL_BLOCK;
    const int accept = kind == 1 ? VCE_BLOWFISH_ACCEPT_MAX : VCE_RIJNDAEL_ACCEPT_MAX;
    const int32_t enciphered = static_cast<int32_t>(ReadU32(in->data));
    if (enciphered < 0)
        return VCE_BLOCK_E_NEGATIVE;
    // Tested before waiting for the body, so a length beyond the limit is reported at once instead
    // of leaving the caller to wait for the bytes.
    if (enciphered > accept)
        return VCE_KEYEX_E_RANGE;
    if (in->used < 8 + enciphered)
        return 0;
    if (enciphered % block != 0)
        return VCE_BLOCK_E_UNALIGNED;
    const int32_t payload = static_cast<int32_t>(ReadU32(in->data + 4));
    if (payload < 0 || payload > enciphered)
        return VCE_BLOCK_E_PAYLOAD;
    // Deciphering happens in place in the input, so every reason to stop must come before it;
    // returning 0 afterwards would have the same bytes deciphered a second time.
    if (!Room(plain, payload))
        return 0;
    if (!PrepareReceive(k))
        return VCE_KEYEX_E_CIPHER;
    uint8_t* body = in->data + 8;
    for (int at = 0; at < enciphered; at += block) {
        if (kind == 1)
            BlowfishBlock(body + at, &k->receiveBlowfish, false);
        else
            AES_decrypt(body + at, body + at, &k->receiveAes);
    }
    // Only the payload is passed on and the padding behind it is dropped; vce_stream_take then
    // wipes the deciphered text from the input.
    Put(plain, body, payload);
    const int consumed = 8 + enciphered;
    vce_stream_take(in, consumed);
    return consumed;
}

} // namespace

// Writes the bytes as upper-case hex and returns the length without the terminator, or -1 when
// capacity, which must include the terminator, is too small. Whole zero bytes in front are skipped
// but not a single zero digit: 00 0A BC gives "0ABC". Empty or all-zero input gives "0".
int vce_keyex_hex_text(const uint8_t* value, int length, char* text, int capacity)
{
    static const char kDigits[] = "0123456789ABCDEF";
    int first = 0;
    while (first < length && value[first] == 0)
        ++first;
    if (first == length) {
        if (capacity < 2)
            return -1;
        text[0] = '0';
        text[1] = '\0';
        return 1;
    }
    const int64_t digits = 2 * static_cast<int64_t>(length - first);
    if (digits + 1 > capacity)
        return -1;
    char* out = text;
    for (int i = first; i < length; ++i) {
        *out++ = kDigits[value[i] >> 4];
        *out++ = kDigits[value[i] & 15];
    }
    *out = '\0';
    return static_cast<int>(digits);
}

// Removes count bytes from the front of the stream. With 10 bytes held and 4 taken, the last 6
// move to the start and positions 6 to 9 are wiped; a count above the fill empties the stream.
void vce_stream_take(vce_stream* stream, int count)
{
    if (!stream || count <= 0)
        return;
    if (stream->used <= 0) {
        stream->used = 0;
        return;
    }
    const int kept = count >= stream->used ? 0 : stream->used - count;
    if (kept > 0)
        std::memmove(stream->data, stream->data + count, static_cast<size_t>(kept));
    // The bytes taken have been handed on: the room they leave is zeroed, so that what a caller
    // sent in confidence has no copy left behind in the stream.
    OPENSSL_cleanse(stream->data + kept, static_cast<size_t>(stream->used - kept));
    stream->used = kept;
}

// Returns null unless the kind is 1 (Blowfish) or 2 (AES) and the length is the one supported.
// Plain transfer, kind 0, needs no exchange object. The caller frees the result with
// vce_keyex_destroy.
vce_keyex* vce_keyex_create(int cipherKind, int keyLength)
{
    if ((cipherKind != 1 && cipherKind != 2) || keyLength != VCE_KEYEX_KEY_LENGTH)
        return nullptr;
    vce_keyex* k = new vce_keyex;
    k->nCipherKind = cipherKind;
    k->nKeyLength = keyLength;
    return k;
}

void vce_keyex_destroy(vce_keyex* keyex)
{
    if (!keyex)
        return;
    // The numbers are freed before the wipe, which also zeroes the pointers to them. pProven is
    // borrowed and is not freed.
    BN_clear_free(keyex->pExponent);
    BN_free(keyex->pModulus);
    OPENSSL_cleanse(keyex, sizeof *keyex);
    delete keyex;
}

vce_proven_modulus* vce_proven_modulus_create()
{
    return new vce_proven_modulus;
}

// Exchanges given this object keep a bare pointer to it, so it must outlive their last client
// step.
void vce_proven_modulus_destroy(vce_proven_modulus* proven)
{
    if (!proven)
        return;
    BN_free(proven->pModulus);
    delete proven;
}

int vce_proven_modulus_proofs(const vce_proven_modulus* proven)
{
    return proven ? proven->nProofs : 0;
}

void vce_keyex_share_proven_modulus(vce_keyex* keyex, vce_proven_modulus* proven)
{
    if (keyex)
        keyex->pProven = proven;
}

int vce_keyex_state(const vce_keyex* keyex)
{
    return keyex ? keyex->nState : VCE_KEYEX_START;
}

int vce_keyex_cipher_kind(const vce_keyex* keyex)
{
    return keyex ? keyex->nCipherKind : 0;
}

int vce_keyex_get_key(const vce_keyex* keyex, uint8_t* out, int capacity)
{
    if (!keyex || !out)
        return 0;
    const int n = keyex->nKeySet < capacity ? keyex->nKeySet : capacity;
    std::memcpy(out, keyex->key, static_cast<size_t>(n > 0 ? n : 0));
    return n;
}

void vce_rijndael_key_from(const uint8_t* key, uint8_t* aesKey)
{
    // The key goes through its lower-case hex text, each character taken modulo 16: digits stay,
    // 'a'..'f' become 1..6. So every half-byte of 10 or more drops by 9.
    for (int i = 0; i < 16; ++i) {
        // For example 0x3C keeps its 3 while C (12) becomes 3, giving 0x33; 0xAF becomes 0x16.
        int high = key[i] >> 4;
        int low = key[i] & 15;
        if (high >= 10)
            high -= 9;
        if (low >= 10)
            low -= 9;
        aesKey[i] = static_cast<uint8_t>((high << 4) | low);
    }
}

int keyex_start_client(vce_keyex* keyex, vce_stream* out)
{
    if (!keyex || !out || !Room(out, 8))
        return VCE_KEYEX_E_NOROOM;
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(keyex->nKeyLength));
    keyex->nState = VCE_KEYEX_WAITING;
    return 0;
}

// Reads the server's reply: a status, then generator, modulus and server value, each behind a
// four-byte length. These four words make the 16 in the sums below. Returns 1 when keyed and 0
// while the reply is incomplete; each call parses from the first byte again, as nothing is taken
// before the end.
int keyex_client_step(vce_keyex* keyex, vce_stream* in, vce_stream* out)
{
    if (!keyex || !in || !out || keyex->nState != VCE_KEYEX_WAITING)
        return VCE_KEYEX_E_REFUSED;
    const uint8_t* d = in->data;
    if (in->used < 16)
        return 0;
    if (ReadU32(d) != 0)
        return VCE_KEYEX_E_REFUSED;
    const uint32_t g = ReadU32(d + 4);
    if (g > VCE_KEYEX_GENERATOR_MAX)
        return VCE_KEYEX_E_RANGE;
    // Each length is held to its limit before it enters a sum, so that a huge one cannot wrap the
    // unsigned addition and let a short reply pass.
    if (static_cast<uint32_t>(in->used) < 16 + g)
        return 0;
    const uint32_t p = ReadU32(d + 8 + g);
    if (p > VCE_KEYEX_TEXT_MAX)
        return VCE_KEYEX_E_RANGE;
    if (static_cast<uint32_t>(in->used) < 16 + g + p)
        return 0;
    const uint32_t y = ReadU32(d + 12 + g + p);
    if (y > VCE_KEYEX_TEXT_MAX)
        return VCE_KEYEX_E_RANGE;
    // With lengths of 2, 256 and 256 the total is 530: the generator starts at 8, the modulus at
    // 14 and the server value at 274.
    const int total = static_cast<int>(16 + g + p + y);
    if (in->used < total)
        return 0;

    // The server's numbers are used only when they make a sound group: hex digits only, an odd
    // modulus of 1024 to 2048 bits, generator and server value in [2, p - 2].
    Bn generator = ReadNumber(d + 8, static_cast<int>(g));
    Bn modulus = ReadNumber(d + 12 + g, static_cast<int>(p));
    Bn serverValue = ReadNumber(d + 16 + g + p, static_cast<int>(y));
    if (!generator || !modulus || !serverValue || !UsableModulus(modulus.get(), keyex->pProven) ||
        !InGroup(generator.get(), modulus.get()) || !InGroup(serverValue.get(), modulus.get()))
        return VCE_KEYEX_E_REFUSED;

    Bn exponent = FreshExponent();
    if (!exponent)
        return VCE_KEYEX_E_REFUSED;
    const std::string clientValue = PowerText(generator.get(), exponent.get(), modulus.get());
    std::string shared = PowerText(serverValue.get(), exponent.get(), modulus.get());
    if (clientValue.empty() || shared.empty()) {
        Wipe(shared);
        return VCE_KEYEX_E_REFUSED;
    }
    // The state stays at waiting until the answer is queued, so the coders refuse this key if the
    // room test below fails; the input is then still in place and another call draws a new
    // exponent.
    const int keyed = keyex_set_keys(keyex, shared.c_str());
    Wipe(shared);
    if (keyed < 0)
        return keyed;
    const int x = static_cast<int>(clientValue.size());
    if (!Room(out, 4 + static_cast<int64_t>(x)))
        return VCE_KEYEX_E_NOROOM;
    vce_stream_take(in, total);
    PutU32(out, static_cast<uint32_t>(x));
    Put(out, clientValue.data(), x);
    keyex->nState = VCE_KEYEX_KEYED;
    return 1;
}

// Runs in two steps, told apart by nState. The first answers the client's hello and keeps exponent
// and modulus; the second reads the client's value, sets the key and uses neither hex argument.
// Each returns 1 when done and 0 while input is short.
int keyex_server_step(vce_keyex* keyex, const char* generatorHex, const char* modulusHex, vce_stream* in,
                      vce_stream* out)
{
    if (!keyex || !in || !out)
        return VCE_KEYEX_E_REFUSED;
    if (keyex->nState == VCE_KEYEX_START) {
        if (in->used < 8)
            return 0;
        const uint32_t version = ReadU32(in->data);
        const uint32_t keyLength = ReadU32(in->data + 4);
        // The version is judged first, so a hello wrong in both gets 3. The status goes out with a
        // full reply, because the client reads it only once 16 bytes have arrived.
        const uint32_t status = version != kVersion ? 3 : keyLength != uint32_t(keyex->nKeyLength) ? 4 : 0;
        if (!generatorHex || !modulusHex)
            return VCE_KEYEX_E_REFUSED;
        const int gLength = static_cast<int>(std::strlen(generatorHex));
        const int pLength = static_cast<int>(std::strlen(modulusHex));
        Bn generator = ReadNumber(reinterpret_cast<const uint8_t*>(generatorHex), gLength);
        Bn modulus = ReadNumber(reinterpret_cast<const uint8_t*>(modulusHex), pLength);
        Bn exponent = FreshExponent();
        if (!generator || !modulus || !exponent || gLength > VCE_KEYEX_GENERATOR_MAX || pLength > VCE_KEYEX_TEXT_MAX)
            return VCE_KEYEX_E_REFUSED;
        const std::string serverValue = PowerText(generator.get(), exponent.get(), modulus.get());
        const int yLength = static_cast<int>(serverValue.size());
        if (serverValue.empty() || yLength > VCE_KEYEX_TEXT_MAX)
            return VCE_KEYEX_E_REFUSED;
        if (!Room(out, 16 + static_cast<int64_t>(gLength) + pLength + yLength))
            return VCE_KEYEX_E_NOROOM;
        PutU32(out, status);
        PutU32(out, static_cast<uint32_t>(gLength));
        Put(out, generatorHex, gLength);
        PutU32(out, static_cast<uint32_t>(pLength));
        Put(out, modulusHex, pLength);
        PutU32(out, static_cast<uint32_t>(yLength));
        Put(out, serverValue.data(), yLength);
        vce_stream_take(in, 8);
        // Ownership passes to the exchange here, after the last possible failure; until then the
        // smart pointers free the numbers on every return.
        BN_clear_free(keyex->pExponent);
        BN_free(keyex->pModulus);
        keyex->pExponent = exponent.release();
        keyex->pModulus = modulus.release();
        keyex->nState = VCE_KEYEX_WAITING;
        return 1;
    }
    if (keyex->nState != VCE_KEYEX_WAITING)
        return VCE_KEYEX_E_REFUSED;
    if (in->used < 4)
        return 0;
    const uint32_t x = ReadU32(in->data);
    // Must precede the sum 4 + x, which a length of 0xFFFFFFFF would wrap to 3.
    if (x > VCE_KEYEX_TEXT_MAX) {
        vce_log("Note:10330 key exchange: bad client public key length: %d", static_cast<int32_t>(x));
        return VCE_KEYEX_E_REFUSED;
    }
    if (static_cast<uint32_t>(in->used) < 4 + x)
        return 0;
    Bn clientValue = ReadNumber(in->data + 4, static_cast<int>(x));
    if (!clientValue || !InGroup(clientValue.get(), keyex->pModulus))
        return VCE_KEYEX_E_REFUSED;
    std::string shared = PowerText(clientValue.get(), keyex->pExponent, keyex->pModulus);
    if (shared.empty())
        return VCE_KEYEX_E_REFUSED;
    const int keyed = keyex_set_keys(keyex, shared.c_str());
    Wipe(shared);
    if (keyed < 0)
        return keyed;
    // The key exists now, so the secret exponent is wiped at once; the modulus stays until
    // vce_keyex_destroy.
    BN_clear_free(keyex->pExponent);
    keyex->pExponent = nullptr;
    vce_stream_take(in, static_cast<int>(4 + x));
    keyex->nState = VCE_KEYEX_KEYED;
    return 1;
}

// Fills the key from the front of the shared value's hex text, two digits a byte: "3C0A" starts it
// with 0x3C, 0x0A. Digits beyond the key length are ignored. HexText drops leading zero bytes on
// both sides alike, so their texts agree.
int keyex_set_keys(vce_keyex* keyex, const char* sharedHex)
{
    if (!keyex || !sharedHex)
        return VCE_KEYEX_E_REFUSED;
    OPENSSL_cleanse(keyex->key, sizeof keyex->key);
    keyex->nKeySet = 0;
    for (int i = 0; i < keyex->nKeyLength; ++i) {
        const int high = sharedHex[2 * i] ? HexValue(sharedHex[2 * i]) : -1;
        // The second digit is looked at only when the first was valid, so the reading never goes
        // past the terminator.
        const int low = high >= 0 && sharedHex[2 * i + 1] ? HexValue(sharedHex[2 * i + 1]) : -1;
        if (high < 0 || low < 0)
            break;
        keyex->key[i] = static_cast<uint8_t>((high << 4) | low);
        keyex->nKeySet = i + 1;
    }
    keyex->bSendReady = false;
    keyex->bReceiveReady = false;
    if (keyex->nKeySet < keyex->nKeyLength) {
        // A shared value too short to fill the key would leave key bytes at zero: not a key.
        OPENSSL_cleanse(keyex->key, sizeof keyex->key);
        keyex->nKeySet = 0;
        return VCE_KEYEX_E_REFUSED;
    }
    return 0;
}

// Copies as much as fits, with no header or padding, so a call may move only part of the data. The
// exchange argument is ignored and may be null.
int vce_plain_encoder(vce_keyex*, vce_stream* plain, vce_stream* out)
{
    if (!plain || !out)
        return VCE_KEYEX_E_CIPHER;
    const int room = out->capacity - out->used;
    const int count = plain->used < room ? plain->used : room;
    if (count <= 0)
        return 0;
    Put(out, plain->data, count);
    vce_stream_take(plain, count);
    return count;
}

int vce_plain_decoder(vce_keyex*, vce_stream* in, vce_stream* plain)
{
    return vce_plain_encoder(nullptr, in, plain);
}

int vce_blowfish_encoder(vce_keyex* keyex, vce_stream* plain, vce_stream* out)
{
    return Encode(keyex, plain, out, 1);
}

int vce_blowfish_decoder(vce_keyex* keyex, vce_stream* in, vce_stream* plain)
{
    return Decode(keyex, in, plain, 1);
}

int vce_rijndael_encoder(vce_keyex* keyex, vce_stream* plain, vce_stream* out)
{
    return Encode(keyex, plain, out, 2);
}

int vce_rijndael_decoder(vce_keyex* keyex, vce_stream* in, vce_stream* plain)
{
    return Decode(keyex, in, plain, 2);
}

// Takes the numbers of nCipherKind plus 0 for plain, and must stay in step with vce_decoder_for.
// Other kinds give null, which the caller has to test.
vce_encoder_t vce_encoder_for(int cipherKind)
{
    switch (cipherKind) {
    case 0: return vce_plain_encoder;
    case 1: return vce_blowfish_encoder;
    case 2: return vce_rijndael_encoder;
    default: return nullptr;
    }
}

vce_decoder_t vce_decoder_for(int cipherKind)
{
    switch (cipherKind) {
    case 0: return vce_plain_decoder;
    case 1: return vce_blowfish_decoder;
    case 2: return vce_rijndael_decoder;
    default: return nullptr;
    }
}

// Largest record Encode can write for a kind, header included; the sum must follow Encode's
// padding rule. A limit of 100 with blocks of 8 would give 8 + 96 + 8 = 112. Plain data has no
// records, hence 0.
int vce_block_send_max(int cipherKind)
{
    if (cipherKind == 1)
        return 8 + VCE_BLOWFISH_PAYLOAD_MAX / VCE_BLOWFISH_BLOCK * VCE_BLOWFISH_BLOCK + VCE_BLOWFISH_BLOCK;
    if (cipherKind == 2)
        return 8 + VCE_RIJNDAEL_PAYLOAD_MAX / VCE_RIJNDAEL_BLOCK * VCE_RIJNDAEL_BLOCK + VCE_RIJNDAEL_BLOCK;
    return 0;
}

// Largest whole record Decode takes. An input stream with less capacity could not hold such a
// record, and Decode would keep returning 0.
int vce_block_accept_max(int cipherKind)
{
    if (cipherKind == 1)
        return 8 + VCE_BLOWFISH_ACCEPT_MAX;
    if (cipherKind == 2)
        return 8 + VCE_RIJNDAEL_ACCEPT_MAX;
    return 0;
}

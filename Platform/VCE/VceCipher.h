#pragma once
// The kit's connection cipher: the Diffie-Hellman key exchange that opens an enciphered
// connection, the key derivation and the block layer of both directions. Everything works on
// byte streams in memory, so the kit and a test peer share the same code; the numbers and ciphers
// come from libcrypto.
//
// Wire format (every length and fixed field uint32, high byte first):
//   client hello       version 1, key length
//   server parameters  status, g length, g text, p length, p text, y length, y text
//   client value       x length, x text
//   block              enciphered length, payload length, enciphered bytes (payload + zero fill)
// Numbers travel as hexadecimal text without sign, prefix or terminator.
#include <cstdint>

// Result codes of the exchange and the block layer (negative: the connection cannot go on).
enum : int
{
    VCE_KEYEX_E_CIPHER = -1,       // a block could not be enciphered or deciphered
    VCE_KEYEX_E_RANGE = -2,        // a length field is outside what the format allows
    VCE_KEYEX_E_NOROOM = -18,      // the outgoing stream has no room for the client value
    VCE_KEYEX_E_REFUSED = -19,     // the peer refused, or sent numbers that cannot be used
    VCE_BLOCK_E_NEGATIVE = -22,    // enciphered length negative
    VCE_BLOCK_E_UNALIGNED = -23,   // enciphered length not a multiple of the cipher block
    VCE_BLOCK_E_PAYLOAD = -24,     // payload length negative or above the enciphered length
};

// Exchange states.
enum : int
{
    VCE_KEYEX_START = 0,
    VCE_KEYEX_WAITING = 1,
    VCE_KEYEX_KEYED = 999,
};

// Block limits: payload sent per block, enciphered length sent and accepted at most.
constexpr int VCE_BLOWFISH_BLOCK = 8;
constexpr int VCE_BLOWFISH_PAYLOAD_MAX = 32712;
constexpr int VCE_BLOWFISH_ACCEPT_MAX = 32760;
constexpr int VCE_RIJNDAEL_BLOCK = 16;
constexpr int VCE_RIJNDAEL_PAYLOAD_MAX = 8136;
constexpr int VCE_RIJNDAEL_ACCEPT_MAX = 8184;   // so 8176 is the largest aligned length taken
constexpr int VCE_KEYEX_KEY_LENGTH = 16;   // the only key length the kit's ciphers take
constexpr int VCE_KEYEX_TEXT_MAX = 1022;   // modulus, server value and client value texts
constexpr int VCE_KEYEX_GENERATOR_MAX = 62;
constexpr int VCE_KEYEX_MODULUS_BITS_MIN = 1024;
// The largest modulus the client proves prime. The proof runs inside the polling pass on the
// game's thread and grows steeply with the length: under Wine some 0.1 s for 1024 bits,
// 0.6 s for 2048, and 8 s for the 4088 bits the length field allows, which a server could
// offer afresh on every connect.
constexpr int VCE_KEYEX_MODULUS_BITS_MAX = 2048;

// A byte stream: used bytes at the front of a fixed buffer.
struct vce_stream
{
    uint8_t* data;
    int capacity;
    int used;
};
// Drops count bytes from the front and zeroes the room they leave at the end.
void vce_stream_take(vce_stream* stream, int count);

// One connection's exchange and cipher state. Created for cipher kind 1 (Blowfish) or 2
// (Rijndael) with key length 16; destroying it wipes the keys and the cipher state.
struct vce_keyex;
vce_keyex* vce_keyex_create(int cipherKind, int keyLength);
void vce_keyex_destroy(vce_keyex* keyex);
int vce_keyex_state(const vce_keyex* keyex);
int vce_keyex_cipher_kind(const vce_keyex* keyex);
// Copies the key bytes set so far (for tests); returns how many were set.
int vce_keyex_get_key(const vce_keyex* keyex, uint8_t* out, int capacity);
// The AES-128 key made from the connection key: every half-byte of 10 or more lowered by 9.
void vce_rijndael_key_from(const uint8_t* key, uint8_t* aesKey);

// The modulus last proved prime, shared by the connections of one kit. A server sends the same
// group on every connection, and proving a 1024-bit number prime costs far more than the rest of
// the exchange: a modulus equal to the one kept is taken as proved, any other is proved in full
// and, when prime, kept in its place. A composite is never kept.
struct vce_proven_modulus;
vce_proven_modulus* vce_proven_modulus_create();
void vce_proven_modulus_destroy(vce_proven_modulus* proven);
// How many moduli were proved in full (for tests).
int vce_proven_modulus_proofs(const vce_proven_modulus* proven);
// The keyex's exchange takes the modulus from and gives it to proven (which must outlive it);
// without one every modulus is proved in full.
void vce_keyex_share_proven_modulus(vce_keyex* keyex, vce_proven_modulus* proven);

// Writes a big-endian number as the exchange does: upper-case digits, leading zero bytes left
// out, "0" for zero, NUL-terminated. Returns the digits written, or -1 when capacity is short.
int vce_keyex_hex_text(const uint8_t* value, int length, char* text, int capacity);

// Client: queues the hello; state 1. 0, or VCE_KEYEX_E_NOROOM.
int keyex_start_client(vce_keyex* keyex, vce_stream* out);
// Client: takes the server parameters from in, sets the keys and queues the client value. The
// numbers must make a group: a prime modulus of 1024 to 2048 bits, generator and server value in
// [2, p - 2], and a shared value that fills the key. 0 while the message is incomplete, 1 when
// the keys are set (state 999), negative on failure.
int keyex_client_step(vce_keyex* keyex, vce_stream* in, vce_stream* out);
// Server: answers a hello with the parameters of the fixed generator and modulus (hex texts),
// then takes the client value and sets the keys. 0 while waiting, 1 after each completed step,
// negative on failure.
int keyex_server_step(vce_keyex* keyex, const char* generatorHex, const char* modulusHex, vce_stream* in,
                      vce_stream* out);
// Sets the key bytes of both directions from the shared value's text: 0, or VCE_KEYEX_E_REFUSED
// (no key bytes kept) when the text holds fewer bytes than the key length.
int keyex_set_keys(vce_keyex* keyex, const char* sharedHex);

// The block layer. An encoder moves one block's worth of plaintext (at most the payload limit)
// from plain to out: the plaintext bytes taken, 0 when it has to wait for room, negative on
// failure. A decoder moves one block from in to plain: the bytes it took from in (header
// included), 0 when it has to wait, negative on failure.
typedef int (*vce_encoder_t)(vce_keyex* keyex, vce_stream* plain, vce_stream* out);
typedef int (*vce_decoder_t)(vce_keyex* keyex, vce_stream* in, vce_stream* plain);
int vce_plain_encoder(vce_keyex* keyex, vce_stream* plain, vce_stream* out);
int vce_plain_decoder(vce_keyex* keyex, vce_stream* in, vce_stream* plain);
int vce_blowfish_encoder(vce_keyex* keyex, vce_stream* plain, vce_stream* out);
int vce_blowfish_decoder(vce_keyex* keyex, vce_stream* in, vce_stream* plain);
int vce_rijndael_encoder(vce_keyex* keyex, vce_stream* plain, vce_stream* out);
int vce_rijndael_decoder(vce_keyex* keyex, vce_stream* in, vce_stream* plain);
vce_encoder_t vce_encoder_for(int cipherKind);
vce_decoder_t vce_decoder_for(int cipherKind);
// Largest block (8 header bytes included) the cipher kind sends and accepts.
int vce_block_send_max(int cipherKind);
int vce_block_accept_max(int cipherKind);

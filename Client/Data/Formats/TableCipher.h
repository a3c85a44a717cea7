#pragma once
// Sealing of short byte strings with a nonce, masked length, masked data and masked checksum.
// All keying is in fixed byte tables built into the program, shared by sealing and opening.
// Those tables are part of the hand-over format, not a secret: anyone holding the program can
// open and forge sealed data, so a sealed text carries no authority of its own.
#include <cstddef>
#include <cstdint>

// The 64-bit block permutation and its inverse; (first, second) in place.
void TableCipherEncryptBlock(uint32_t& first, uint32_t& second);
void TableCipherDecryptBlock(uint32_t& first, uint32_t& second);

// W(v, t, k) and its inverse.
uint32_t TableCipherMaskWord(uint32_t value, uint32_t tweak, uint32_t key);
uint32_t TableCipherUnmaskWord(uint32_t masked, uint32_t tweak, uint32_t key);

// XOR of the whole little-endian words, XORed with the tail bytes packed from the lowest byte.
uint32_t TableCipherChecksum(const uint8_t* data, size_t length);

// Process-wide nonce counter (not locked: sealing happens on one thread).
void TableCipherSetCounter(uint32_t low, uint32_t high);
void TableCipherNextNonce(uint32_t& lo, uint32_t& hi);

// Size of the sealed form of length bytes: 16 + 4 x ceil(length / 4).
size_t TableCipherSealedSize(uint32_t length);

// Writes the sealed form; output must hold TableCipherSealedSize(length) bytes.
void TableCipherSeal(uint8_t* output, const uint8_t* data, uint32_t length);

// Opens inputLength sealed bytes into output. size: capacity on entry, opened length on
// success. False when the input is shorter than 16 bytes or than the length it claims needs,
// when the length exceeds the capacity (nothing written), or when the checksum differs (the
// opened bytes may then already stand in the buffer).
bool TableCipherOpen(const uint8_t* input, size_t inputLength, uint8_t* output, uint32_t& size);

/*
 * Turns a byte string into a self-contained sealed form and back, using lookup tables fixed at
 * compile time. A permutation of two 32-bit words turns the process-wide counter into a nonce (lo,
 * hi), and a second pass over that nonce gives the eight bytes stored in front. The length, the
 * data words and the checksum go through the word mask, with hi as key and a tweak that counts up
 * from lo. Opening must recover lo and hi first, then step the tweak exactly as sealing did.
 */
#include "Client/Data/Formats/TableCipher.h"

#include <array>

namespace {

constexpr int kRounds = 4;               // mixing layers of the block permutation
constexpr int kBlockLayers = kRounds + 1; // substitution layers: one before each mix, one last

using ByteTable = std::array<uint8_t, 256>;
using WordTable = std::array<uint32_t, 256>;

// Layer r uses tables 8r to 8r+3 for the first word and 8r+4 to 8r+7 for the second, so the five
// layers fill 0 to 39 and the word mask has 40 to 43.
struct SubstitutionSet {
    ByteTable forward[kBlockLayers * 8 + 4]; // block layers, then the four of the word mask
    ByteTable inverse[kBlockLayers * 8 + 4];
};

// The tables are fixed data of the program; they are produced by the compiler from a fixed
// generator so that they need not be typed out, and nothing about them changes at run time.
constexpr SubstitutionSet MakeSubstitutions()
{
    SubstitutionSet set{};
    // The state runs on from table to table. Changing the seed, the step or the draw alters the
    // tables, and data sealed with the old ones no longer opens.
    uint32_t state = 0x6A09E667u;
    for (int t = 0; t < kBlockLayers * 8 + 4; ++t) {
        ByteTable& f = set.forward[t];
        for (int i = 0; i < 256; ++i)
            f[i] = static_cast<uint8_t>(i);
        // Only swaps touch f, so it stays a permutation of 0 to 255 and the inverse below gets one
        // entry for every value.
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
            const uint8_t tmp = f[i];
            f[i] = f[j];
            f[j] = tmp;
        }
        for (int i = 0; i < 256; ++i)
            set.inverse[t][f[i]] = static_cast<uint8_t>(i);
    }
    return set;
}

// Multiplies by doubling a and adding it in for the set bits of b. With a = 0x80 and b = 2, the
// doubling loses bit 7, folds in 0x1B and the result is 0x1B.
constexpr uint8_t GfMul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r = static_cast<uint8_t>(r ^ a);
        const bool hi = (a & 0x80) != 0;
        a = static_cast<uint8_t>(a << 1);
        if (hi)
            a = static_cast<uint8_t>(a ^ 0x1B);
        b = static_cast<uint8_t>(b >> 1);
    }
    return r;
}

struct MixSet {
    WordTable forward[4];
    WordTable inverse[4];
};

// Mixing of one 32-bit word: a circulant matrix over GF(2^8) (2 3 1 1) and its inverse
// (14 11 13 9), one 256-entry word table per input byte.
constexpr MixSet MakeMix()
{
    MixSet m{};
    const uint8_t fwd[4] = {2, 3, 1, 1};
    const uint8_t inv[4] = {14, 11, 13, 9};
    for (int byte = 0; byte < 4; ++byte) {
        for (int v = 0; v < 256; ++v) {
            uint32_t wf = 0, wi = 0;
            for (int row = 0; row < 4; ++row) {
                // Rotates the coefficients by the byte position. With v = 1, byte 0 takes 2, 3, 1,
                // 1 and gives wf = 0x01010302; byte 1 takes 1, 2, 3, 1 and gives 0x01030201.
                const int c = (4 + row - byte) % 4;
                wf |= static_cast<uint32_t>(GfMul(static_cast<uint8_t>(v), fwd[c])) << (8 * row);
                wi |= static_cast<uint32_t>(GfMul(static_cast<uint8_t>(v), inv[c])) << (8 * row);
            }
            m.forward[byte][v] = wf;
            m.inverse[byte][v] = wi;
        }
    }
    return m;
}

constexpr SubstitutionSet kSub = MakeSubstitutions();
constexpr MixSet kMix = MakeMix();

uint32_t Mix(uint32_t x, const WordTable* t)
{
    return t[0][x & 0xFF] ^ t[1][(x >> 8) & 0xFF] ^ t[2][(x >> 16) & 0xFF] ^ t[3][x >> 24];
}

uint32_t Substitute(uint32_t x, const ByteTable* t)
{
    return static_cast<uint32_t>(t[0][x & 0xFF]) | static_cast<uint32_t>(t[1][(x >> 8) & 0xFF]) << 8 |
           static_cast<uint32_t>(t[2][(x >> 16) & 0xFF]) << 16 | static_cast<uint32_t>(t[3][x >> 24]) << 24;
}

// Starts at 0 in each process until TableCipherSetCounter moves it.
uint64_t g_nonceCounter = 0;

uint32_t LoadLe(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void StoreLe(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

void TableCipherEncryptBlock(uint32_t& first, uint32_t& second)
{
    uint32_t a = first, b = second;
    for (int r = 0; r < kRounds; ++r) {
        a = Substitute(a, &kSub.forward[r * 8]);
        b = Substitute(b, &kSub.forward[r * 8 + 4]);
        const uint32_t ma = Mix(a, kMix.forward);
        const uint32_t mb = Mix(b, kMix.forward);
        // Each half feeds the other: (ma ^ mb, ma) can be undone as ma = second, mb = first ^ second.
        a = ma ^ mb;
        b = ma;
    }
    a = Substitute(a, &kSub.forward[kRounds * 8]);
    b = Substitute(b, &kSub.forward[kRounds * 8 + 4]);
    first = a;
    second = b;
}

void TableCipherDecryptBlock(uint32_t& first, uint32_t& second)
{
    uint32_t a = Substitute(first, &kSub.inverse[kRounds * 8]);
    uint32_t b = Substitute(second, &kSub.inverse[kRounds * 8 + 4]);
    // Encryption substitutes and then mixes, so each round is undone mix first, from the last
    // round down.
    for (int r = kRounds - 1; r >= 0; --r) {
        const uint32_t ma = b;
        const uint32_t mb = a ^ b;
        a = Mix(ma, kMix.inverse);
        b = Mix(mb, kMix.inverse);
        a = Substitute(a, &kSub.inverse[r * 8]);
        b = Substitute(b, &kSub.inverse[r * 8 + 4]);
    }
    first = a;
    second = b;
}

// The tweak goes in before the mix and the key after it; unmasking has to strip substitution, key,
// mix and tweak in that order.
uint32_t TableCipherMaskWord(uint32_t value, uint32_t tweak, uint32_t key)
{
    const uint32_t y = Mix(value ^ tweak, kMix.forward);
    return Substitute(y ^ key, &kSub.forward[kBlockLayers * 8]);
}

uint32_t TableCipherUnmaskWord(uint32_t masked, uint32_t tweak, uint32_t key)
{
    const uint32_t z = Substitute(masked, &kSub.inverse[kBlockLayers * 8]);
    return Mix(z ^ key, kMix.inverse) ^ tweak;
}

uint32_t TableCipherChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    const size_t words = length / 4;
    for (size_t i = 0; i < words; ++i)
        sum ^= LoadLe(data + 4 * i);
    // Bytes 01 02 03 04 05 give the word 0x04030201 and the tail 0x05, so the result is
    // 0x04030204. Zero length gives 0 without reading data.
    uint32_t tail = 0;
    for (size_t i = 0; i < length % 4; ++i)
        tail |= static_cast<uint32_t>(data[4 * words + i]) << (8 * i);
    return sum ^ tail;
}

void TableCipherSetCounter(uint32_t low, uint32_t high)
{
    g_nonceCounter = static_cast<uint64_t>(high) << 32 | low;
}

// Encrypts the current counter value and then advances it. The block function is one to one, so
// nonces repeat only if the counter is set back or wraps.
void TableCipherNextNonce(uint32_t& lo, uint32_t& hi)
{
    lo = static_cast<uint32_t>(g_nonceCounter);
    hi = static_cast<uint32_t>(g_nonceCounter >> 32);
    TableCipherEncryptBlock(lo, hi);
    ++g_nonceCounter;
}

size_t TableCipherSealedSize(uint32_t length)
{
    return 16 + 4 * ((static_cast<size_t>(length) + 3) / 4);
}

void TableCipherSeal(uint8_t* output, const uint8_t* data, uint32_t length)
{
    uint32_t lo, hi;
    TableCipherNextNonce(lo, hi);
    const uint32_t checksum = TableCipherChecksum(data, length);
    // The length takes tweak lo, the data words lo + 1 onwards and the checksum the next one. Five
    // bytes make 24: nonce at 0, length at 8, data at 12 and 16, checksum at 20.
    StoreLe(output + 8, TableCipherMaskWord(length, lo, hi));
    const uint32_t words = length / 4;
    uint32_t tweak = lo + 1;
    uint8_t* out = output + 12;
    for (uint32_t i = 0; i < words; ++i, ++tweak, out += 4)
        StoreLe(out, TableCipherMaskWord(LoadLe(data + 4 * i), tweak, hi));
    if (length % 4) {
        uint32_t tail = 0;
        for (uint32_t i = 0; i < length % 4; ++i)
            tail |= static_cast<uint32_t>(data[4 * words + i]) << (8 * i);
        StoreLe(out, TableCipherMaskWord(tail, tweak, hi));
        ++tweak;
        out += 4;
    }
    StoreLe(out, TableCipherMaskWord(checksum, tweak, hi));
    uint32_t a = lo, b = hi;
    TableCipherEncryptBlock(a, b);
    StoreLe(output, a);
    StoreLe(output + 4, b);
}

bool TableCipherOpen(const uint8_t* input, size_t inputLength, uint8_t* output, uint32_t& size)
{
    if (!input || inputLength < 16)
        return false;
    uint32_t lo = LoadLe(input), hi = LoadLe(input + 4);
    TableCipherDecryptBlock(lo, hi);
    const uint32_t n = TableCipherUnmaskWord(LoadLe(input + 8), lo, hi);
    // Checked before any output is written; size is still the caller's capacity here. Input beyond
    // the sealed size is ignored.
    if (n > size || inputLength < TableCipherSealedSize(n))
        return false;
    if (n > 0 && !output)
        return false;
    const uint32_t words = n / 4;
    uint32_t tweak = lo + 1;
    const uint8_t* in = input + 12;
    for (uint32_t i = 0; i < words; ++i, ++tweak, in += 4)
        StoreLe(output + 4 * i, TableCipherUnmaskWord(LoadLe(in), tweak, hi));
    if (n % 4) {
        const uint32_t tail = TableCipherUnmaskWord(LoadLe(in), tweak, hi);
        for (uint32_t i = 0; i < n % 4; ++i)
            output[4 * words + i] = static_cast<uint8_t>(tail >> (8 * i));
        ++tweak;
        in += 4;
    }
    const uint32_t checksum = TableCipherUnmaskWord(LoadLe(in), tweak, hi);
    // Set before the checksum is compared, so a mismatch also replaces the caller's capacity with
    // n.
    size = n;
    return checksum == TableCipherChecksum(output, n);
}

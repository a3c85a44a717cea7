/*
 * Makes the input bytes of one numbered case by copying a seed image and damaging it in one to six
 * random steps. One generator, seeded from the run seed, the format's name and the case number,
 * makes every choice, so the same format and number give the same bytes again. The order of the
 * draws is therefore part of the result: a draw added, dropped or moved changes existing cases.
 */
#include "RobustnessCase.h"

#include <algorithm>

namespace robust {

namespace {

// The run's fixed seed: every case number gives the same bytes on every run.
constexpr uint64_t kRunSeed = 0x43A1B7C5D9E1F203ull;

// The cast keeps a char above 0x7F from being sign-extended before the xor, so a name hashes alike
// whether char is signed or not.
uint64_t NameHash(const std::string& name)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
}

// Bytes 01 02 at width 2 give 0x0102 when big-endian and 0x0201 otherwise. Checking the bounds is
// left to the caller, here and in WriteField.
uint32_t ReadField(const Bytes& b, const SField& f)
{
    uint32_t v = 0;
    for (int i = 0; i < f.width; ++i) {
        const uint32_t byte = b[f.offset + i];
        v |= f.bigEndian ? byte << (8 * (f.width - 1 - i)) : byte << (8 * i);
    }
    return v;
}

void WriteField(Bytes& b, const SField& f, uint32_t v)
{
    for (int i = 0; i < f.width; ++i)
        b[f.offset + i] = static_cast<uint8_t>(f.bigEndian ? v >> (8 * (f.width - 1 - i)) : v >> (8 * i));
}

uint32_t InterestingValue(CRandom& r, uint32_t current, int width)
{
    // Width 4 stands apart because shifting a 32-bit value by 32 is undefined. At width 1 the mask
    // is 0xFF and top is 0x80.
    const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    const uint32_t top = (mask >> 1) + 1;
    switch (r.Below(10)) {
    case 0: return 0;
    case 1: return mask;                    // huge, or -1
    case 2: return mask - 1;                // -2
    case 3: return top - 1;                 // largest positive
    case 4: return top;                     // most negative
    case 5: return (current + 1) & mask;    // one too many
    case 6: return (current - 1) & mask;    // one too few
    case 7: return (current * 2 + 1) & mask;
    case 8: return (current + 0x100) & mask;
    default: return r.Below(2) ? 1 : (current << 8) & mask;
    }
}

// Indexed by the kind drawn in MakeCase, so the order must follow its switch; the last name is the
// default branch.
const char* const kMutationNames[] = {"flip bit", "set byte", "truncate", "insert", "count field",
                                      "set word", "splice", "delete", "duplicate"};

} // namespace

// The mutated bytes of a case; the seed's own bytes when mutations is 0. The first random draw
// picks the seed, so the unmutated seeds are the cases where every draw leaves the bytes alone.
Bytes MakeCase(const SFormat& f, uint64_t caseNumber, uint32_t& variant, std::string* log)
{
    CRandom r(kRunSeed ^ NameHash(f.name) ^ (caseNumber * 0xD1B54A32D192ED03ull));
    // Below(0) gives 0 and seeds[0] is read regardless, so the format needs at least one seed.
    const uint32_t seedIndex = r.Below(static_cast<uint32_t>(f.seeds.size()));
    const SSeed& seed = f.seeds[seedIndex];
    Bytes b = seed.bytes;
    std::vector<SField> fields = seed.fields;
    variant = (static_cast<uint32_t>(r.Next()) & ~0xFFu) | seed.mode;
    // One mutation half the time, up to six otherwise.
    const uint32_t count = r.Below(2) ? 1 : 1 + r.Below(6);
    if (log)
        *log += "seed " + std::to_string(seedIndex) + " (" + std::to_string(b.size()) + " bytes)";
    for (uint32_t m = 0; m < count; ++m) {
        const uint32_t kind = r.Below(9);
        const uint32_t size = static_cast<uint32_t>(b.size());
        const uint32_t pos = r.Below(size ? size : 1);
        switch (kind) {
        case 0:
            if (size)
                b[pos] ^= static_cast<uint8_t>(1u << r.Below(8));
            break;
        case 1: {
            static const uint8_t kValues[] = {0x00, 0x7F, 0x80, 0xFF};
            if (size)
                b[pos] = kValues[r.Below(4)];
            break;
        }
        case 2:
            // Cuts at pos or takes 1 to 4 bytes off the end; the min keeps a 2-byte buffer from
            // wrapping below zero.
            b.resize(r.Below(2) ? pos : size - std::min<uint32_t>(size, 1 + r.Below(4)));
            break;
        case 3: {
            const uint32_t n = 1 + r.Below(16);
            Bytes extra(n);
            const uint8_t fill = static_cast<uint8_t>(r.Next());
            const bool same = r.Below(2) != 0;
            for (uint8_t& x : extra)
                x = same ? fill : static_cast<uint8_t>(r.Next());
            b.insert(b.begin() + pos, extra.begin(), extra.end());
            break;
        }
        case 4: {
            if (fields.empty())
                break;
            const SField& fl = fields[r.Below(static_cast<uint32_t>(fields.size()))];
            // Field offsets are those of the untouched seed, and earlier steps may have cut the
            // bytes short of this one.
            if (fl.offset + fl.width <= b.size())
                WriteField(b, fl, InterestingValue(r, ReadField(b, fl), fl.width));
            break;
        }
        case 5: {
            const int width = r.Below(2) ? 4 : 2;
            if (size < static_cast<uint32_t>(width))
                break;
            // Half the time the offset is rounded down to a multiple of the width, such as 7 to 4
            // at width 4.
            const SField fl = {r.Below(size - width + 1) & ~(r.Below(2) ? 0u : uint32_t(width - 1)),
                               static_cast<uint8_t>(width), r.Below(2) != 0};
            WriteField(b, fl, InterestingValue(r, ReadField(b, fl), fl.width));
            break;
        }
        case 6: {
            // Joins the first pos bytes to the tail of a seed, possibly the same one or an empty
            // tail.
            const Bytes& other = f.seeds[r.Below(static_cast<uint32_t>(f.seeds.size()))].bytes;
            const uint32_t from = r.Below(static_cast<uint32_t>(other.size()) + 1);
            b.resize(pos);
            b.insert(b.end(), other.begin() + from, other.end());
            break;
        }
        case 7: {
            const uint32_t n = std::min<uint32_t>(size - pos, 1 + r.Below(16));
            b.erase(b.begin() + pos, b.begin() + pos + n);
            break;
        }
        default: {
            // The piece is copied out first because vector::insert must not take its range from
            // the vector itself.
            const uint32_t n = std::min<uint32_t>(size - pos, 1 + r.Below(32));
            Bytes piece(b.begin() + pos, b.begin() + pos + n);
            b.insert(b.begin() + r.Below(static_cast<uint32_t>(b.size()) + 1), piece.begin(), piece.end());
            break;
        }
        }
        if (log)
            *log += std::string(", ") + kMutationNames[kind] + " at " + std::to_string(pos);
    }
    // Runs last so that a checksum covers the mutated bytes, and shares the generator so that its
    // draws repeat too.
    if (f.encode)
        f.encode(b, r);
    return b;
}

} // namespace robust

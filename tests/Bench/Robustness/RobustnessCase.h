#pragma once
// The robustness runner's cases: a format's seed images, its reader, and the mutated copy of a
// seed that (format, case number) alone decides.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace robust {

using Bytes = std::vector<uint8_t>;

// A small, fast generator (splitmix64): a case's draws depend on its seed alone.
class CRandom {
public:
    explicit CRandom(uint64_t seed) : m_nState(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }

private:
    uint64_t m_nState;
};

// A count or length field of a seed image.
struct SField {
    uint32_t offset;
    uint8_t width;    // 1, 2 or 4
    bool bigEndian;
};

struct SSeed {
    Bytes bytes;
    std::vector<SField> fields;
    uint8_t mode = 0;   // the low byte of the variant the reader gets (e.g. a compact form)
};

// An input kept because it once broke the reader (a runner case, or a file found another way):
// it must be refused cleanly, with no crash, hang, leak or over-large allocation (unless valid).
struct SRecordedInput {
    std::string name;   // the file it came from
    Bytes bytes;
    uint32_t variant = 0;
    // A valid input kept for a fault outside the reader (the tear-down at the process's exit): it
    // may be accepted, and must leave the process able to end cleanly.
    bool valid = false;
};

// What a run function tells about the case besides not crashing.
struct SCaseResult {
    bool ok = true;
    bool accepted = false;   // the reader took the input as valid
    std::string problem;
};

struct SFormat {
    std::string name;
    std::vector<SSeed> seeds;
    std::vector<SRecordedInput> recorded;
    size_t allocBound = 1u << 20;
    bool copiesInput = false;   // the reader keeps its own copy of the whole input
    // Applied to the mutated bytes before the reader sees them (scrambling, checksums).
    std::function<void(Bytes&, CRandom&)> encode;
    std::function<void(uint8_t*, size_t, uint32_t variant, SCaseResult&)> run;
    // Set-up before the first case (a device); false skips the format with that reason.
    std::function<bool(std::string& reason)> prepare;
    // Tear-down after the format's last case, before the process's statics are destroyed (a
    // game state's actors reach statics built after it).
    std::function<void()> finish;
};

// The bytes of a case and the variant its reader gets; log, when given, receives the seed and
// the mutations.
Bytes MakeCase(const SFormat& f, uint64_t caseNumber, uint32_t& variant, std::string* log);

inline uint32_t U32At(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Hands each record of a stream of big-endian 16-bit lengths, each followed by its record, to
// take(record, length), as the kit's length-16 parser hands them on; stops at a length that
// runs past the end.
template <class Take>
void ForEachLength16Record(const uint8_t* p, size_t n, Take&& take)
{
    size_t at = 0;
    while (at + 2 <= n) {
        const size_t length = (size_t(p[at]) << 8) | p[at + 1];
        if (length > n - at - 2)
            break;
        take(p + at + 2, length);
        at += 2 + length;
    }
}

} // namespace robust

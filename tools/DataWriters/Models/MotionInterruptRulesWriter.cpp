#include "tools/DataWriters/Models/MotionInterruptRulesWriter.h"

namespace tools {

namespace {

void PutU8(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> WriteMotionInterruptRules(const std::vector<S_MIR_RULE>& rules)
{
    std::vector<uint8_t> out;
    PutU32(out, kMirFileMagic);                          // +0 "MIR "
    PutU32(out, kMirFileVersion);                        // +4 "0100"
    PutU32(out, static_cast<uint32_t>(rules.size()));    // +8 int32 rule count
    for (const S_MIR_RULE& r : rules) {
        // One 16-byte rule, from 12 + 16 * i.
        PutU16(out, r.playingFirst);      // +0 first group of the playing motion
        PutU16(out, r.playingLast);       // +2 last group
        PutU8(out, r.playingId);          // +4 id (255 any)
        PutU8(out, r.playingMode);        // +5 mode (255 any)
        PutU16(out, r.requestFirst);      // +6 first group of the request
        PutU16(out, r.requestLast);       // +8 last group
        PutU8(out, r.requestId);          // +10 id (255 any)
        PutU8(out, r.requestMode);        // +11 mode (255 any)
        PutU8(out, r.mayCut ? 1 : 0);     // +12 answer
        PutU8(out, 0);                    // +13..15 zero
        PutU8(out, 0);
        PutU8(out, 0);
    }
    return out;
}

} // namespace tools

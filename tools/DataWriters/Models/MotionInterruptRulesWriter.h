#pragma once
// Writes motion interruption rule files ("MIR ", version "0100"): a 12-byte header with the
// rule count, then one 16-byte rule after another in the order given.
#include <cstdint>
#include <vector>

namespace tools {

// The bytes "MIR " and "0100" read as little-endian words.
constexpr uint32_t kMirFileMagic = 0x2052494D;
constexpr uint32_t kMirFileVersion = 0x30303130;
// An id or mode that matches every one.
constexpr uint8_t kMirAny = 255;

// One rule: the playing motion's groups first..last, id and mode; the request's the same; and
// whether the request may cut the playing motion off.
struct S_MIR_RULE {
    uint16_t playingFirst = 0;
    uint16_t playingLast = 0;
    uint8_t playingId = kMirAny;
    uint8_t playingMode = kMirAny;
    uint16_t requestFirst = 0;
    uint16_t requestLast = 0;
    uint8_t requestId = kMirAny;
    uint8_t requestMode = kMirAny;
    bool mayCut = true;
};

std::vector<uint8_t> WriteMotionInterruptRules(const std::vector<S_MIR_RULE>& rules);

} // namespace tools

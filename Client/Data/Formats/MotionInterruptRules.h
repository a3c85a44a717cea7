#pragma once
// The motion interruption rules "MIR " (version "0100"), a file of this program's own that the
// model data set loads beside its tagged tables (file 0x0105001C). They say whether the motion a
// character plays (group, id, mode) may be cut off by a requested one.
//
// Layout, little-endian: "MIR " (+0), "0100" (+4), int32 rule count (+8), then the rules, 16
// bytes each from +12, and nothing after them:
//   +0  uint16 first group of the playing motion   +2  uint16 last group (inclusive)
//   +4  uint8  id of the playing motion (255: any)  +5  uint8  its mode (255: any)
//   +6  uint16 first group of the request           +8  uint16 last group (inclusive)
//   +10 uint8  id of the request (255: any)         +11 uint8  its mode (255: any)
//   +12 uint8  answer: 0 the request may not cut the motion off, 1 it may
//   +13 three bytes of zero
// The first rule that matches both motions answers; when none matches the motion may be cut off.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kMotionInterruptRulesFileId = 0x0105001Cu;
constexpr uint32_t kMotionInterruptRulesMagic = 0x2052494D;   // "MIR "
constexpr uint32_t kMotionInterruptRulesVersion = 0x30303130; // "0100"
constexpr uint32_t kMotionInterruptRuleSize = 16;
constexpr uint32_t kMotionInterruptHeaderSize = 12;
// More rules than any table needs: a count above it is refused.
constexpr int32_t kMaxMotionInterruptRules = 4096;
// An id or mode of this value matches every id or mode.
constexpr uint8_t kMotionInterruptAny = 255;

struct S_MOTION_INTERRUPT_RULE {
    uint16_t nCurrentFirstGroup;
    uint16_t nCurrentLastGroup;
    uint8_t nCurrentId;
    uint8_t nCurrentMode;
    uint16_t nRequestFirstGroup;
    uint16_t nRequestLastGroup;
    uint8_t nRequestId;
    uint8_t nRequestMode;
    uint8_t nAnswer;
};

class CMotionInterruptRules {
public:
    // Reads a whole file image. 1 when it was read; 0 for a null or short image, a wrong magic
    // or version, a negative or too large count, a size other than the header and its rules, a
    // rule whose first group lies after its last, an answer other than 0 and 1, or padding that
    // is not zero. A failed read leaves no rules.
    int32_t Load(const void* data, size_t size);
    void Clear() { m_Rules.clear(); }
    bool IsEmpty() const { return m_Rules.empty(); }
    const std::vector<S_MOTION_INTERRUPT_RULE>& GetRules() const { return m_Rules; }

    // Whether the playing motion (group, id, mode) may be cut off by the request.
    bool MayInterrupt(const int32_t current[3], const int32_t request[3]) const;

private:
    std::vector<S_MOTION_INTERRUPT_RULE> m_Rules;
};

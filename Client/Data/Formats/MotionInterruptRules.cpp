/*
 * Parses a binary image of interruption rules into a vector and answers queries by scanning it.
 * Load checks the header and every record before it publishes the rules, and MayInterrupt then
 * walks them in file order, testing both motions with Matches. The order of the records is
 * therefore part of their meaning.
 */
#include "Client/Data/Formats/MotionInterruptRules.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The bounds are widened to int before comparing, so a negative motion[0] matches no rule. With
// first 3, last 5, id 255 and mode 2, the motion {4, 9, 2} matches and {4, 9, 1} does not.
bool Matches(uint16_t first, uint16_t last, uint8_t id, uint8_t mode, const int32_t motion[3])
{
    return motion[0] >= first && motion[0] <= last && (id == kMotionInterruptAny || motion[1] == id) &&
           (mode == kMotionInterruptAny || motion[2] == mode);
}

} // namespace

int32_t CMotionInterruptRules::Load(const void* data, size_t size)
{
    m_Rules.clear();
    if (!data || size < kMotionInterruptHeaderSize)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (ReadU32(p) != kMotionInterruptRulesMagic || ReadU32(p + 4) != kMotionInterruptRulesVersion)
        return 0;
    // Two rules need an image of exactly 12 + 2 x 16 = 44 bytes; 43 or 45 is refused.
    const int32_t count = static_cast<int32_t>(ReadU32(p + 8));
    // The count comes from the file: it must be sane and agree with the bytes that follow.
    if (count < 0 || count > kMaxMotionInterruptRules ||
        size != kMotionInterruptHeaderSize + static_cast<size_t>(count) * kMotionInterruptRuleSize)
        return 0;
    // Filled locally, so a bad record at any position leaves m_Rules as empty as the clear above
    // made it.
    std::vector<S_MOTION_INTERRUPT_RULE> rules;
    rules.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = p + kMotionInterruptHeaderSize + static_cast<size_t>(i) * kMotionInterruptRuleSize;
        S_MOTION_INTERRUPT_RULE rule;
        rule.nCurrentFirstGroup = ReadU16(r + 0);
        rule.nCurrentLastGroup = ReadU16(r + 2);
        rule.nCurrentId = r[4];
        rule.nCurrentMode = r[5];
        rule.nRequestFirstGroup = ReadU16(r + 6);
        rule.nRequestLastGroup = ReadU16(r + 8);
        rule.nRequestId = r[10];
        rule.nRequestMode = r[11];
        rule.nAnswer = r[12];
        if (rule.nCurrentFirstGroup > rule.nCurrentLastGroup || rule.nRequestFirstGroup > rule.nRequestLastGroup ||
            rule.nAnswer > 1 || r[13] != 0 || r[14] != 0 || r[15] != 0)
            return 0;
        rules.push_back(rule);
    }
    m_Rules = std::move(rules);
    return 1;
}

bool CMotionInterruptRules::MayInterrupt(const int32_t current[3], const int32_t request[3]) const
{
    // The first match decides, so a narrow exception has to stand before the wider rule it
    // overrides.
    for (const S_MOTION_INTERRUPT_RULE& r : m_Rules) {
        if (Matches(r.nCurrentFirstGroup, r.nCurrentLastGroup, r.nCurrentId, r.nCurrentMode, current) &&
            Matches(r.nRequestFirstGroup, r.nRequestLastGroup, r.nRequestId, r.nRequestMode, request))
            return r.nAnswer != 0;
    }
    return true;
}

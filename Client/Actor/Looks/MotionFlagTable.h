#pragma once
// The flags of the motions that change what a character shows while they play, by motion
// triple (action, variant, weapon flag). Bit 1 hides the weapons in the hands for the motion.
#include <cstdint>
#include <map>

constexpr int32_t kMotionFlagHidesWeapons = 0x2;

class CMotionFlagTable {
public:
    // The table with this program's rows (see the .cpp).
    CMotionFlagTable();

    // The flags of a motion triple; 0 for a triple without a row, and for values the packed key
    // cannot hold (action outside 0..0xFFFF, variant or weapon flag outside 0..0xFF).
    int32_t GetFlags(int32_t action, int32_t variant, int32_t weaponFlag) const;
    size_t GetRowCount() const { return m_Rows.size(); }

    // The packed key of a triple, or -1 when a value does not fit.
    static int64_t PackKey(int32_t action, int32_t variant, int32_t weaponFlag);

private:
    std::map<uint32_t, int32_t> m_Rows;
};

// The program's table.
const CMotionFlagTable& GetMotionFlagTable();

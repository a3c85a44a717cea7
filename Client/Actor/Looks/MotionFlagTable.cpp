#include "Client/Actor/Looks/MotionFlagTable.h"

namespace {

struct S_MOTION_FLAG_ROW {
    int32_t nAction;
    int32_t nVariant;
    int32_t nWeaponFlag;
    int32_t nFlags;
};

// The rows are this program's own choice for the sample motions: a character that sits down to
// rest (the idle action 42 of variant 6 with the resting flag 1) and one that plays an emote of
// the standing idle (talking 320, looking around 323, stretching 324, variant 6, under every
// weapon flag) puts its weapons away for the motion. The cast (321) and the strike (322) keep
// them in hand.
constexpr S_MOTION_FLAG_ROW kRows[] = {
    {42, 6, 1, kMotionFlagHidesWeapons},
    {320, 6, 0, kMotionFlagHidesWeapons}, {320, 6, 1, kMotionFlagHidesWeapons}, {320, 6, 2, kMotionFlagHidesWeapons},
    {323, 6, 0, kMotionFlagHidesWeapons}, {323, 6, 1, kMotionFlagHidesWeapons}, {323, 6, 2, kMotionFlagHidesWeapons},
    {324, 6, 0, kMotionFlagHidesWeapons}, {324, 6, 1, kMotionFlagHidesWeapons}, {324, 6, 2, kMotionFlagHidesWeapons},
};

} // namespace

CMotionFlagTable::CMotionFlagTable()
{
    for (const S_MOTION_FLAG_ROW& row : kRows)
        m_Rows[static_cast<uint32_t>(PackKey(row.nAction, row.nVariant, row.nWeaponFlag))] = row.nFlags;
}

int64_t CMotionFlagTable::PackKey(int32_t action, int32_t variant, int32_t weaponFlag)
{
    if (action < 0 || action > 0xFFFF || variant < 0 || variant > 0xFF || weaponFlag < 0 || weaponFlag > 0xFF)
        return -1;
    return static_cast<int64_t>(static_cast<uint32_t>(action) | static_cast<uint32_t>(variant) << 16 |
                                static_cast<uint32_t>(weaponFlag) << 24);
}

int32_t CMotionFlagTable::GetFlags(int32_t action, int32_t variant, int32_t weaponFlag) const
{
    const int64_t key = PackKey(action, variant, weaponFlag);
    if (key < 0)
        return 0;
    const auto it = m_Rows.find(static_cast<uint32_t>(key));
    return it == m_Rows.end() ? 0 : it->second;
}

const CMotionFlagTable& GetMotionFlagTable()
{
    static const CMotionFlagTable s_Table;
    return s_Table;
}

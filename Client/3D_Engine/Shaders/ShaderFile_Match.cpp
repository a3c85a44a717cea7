// Matching parameter-set keys against the entries of a shader file. Each search walks its table
// in file order and scores every entry: hard differences (0 for an exact match) and, for some
// sets, soft differences that break ties among exact entries. Costs add with 32-bit wrap-around
// and compare as signed 32-bit numbers.
#include "Client/3D_Engine/Shaders/ShaderFile.h"

#include <cstring>

namespace qel2 {

namespace {

// |a - b| of two words read as signed 32-bit numbers, wrapping like the sums it joins.
uint32_t AbsDiff(uint32_t a, uint32_t b)
{
    // The subtraction is done unsigned, so it wraps instead of overflowing. A difference of
    // 0x80000000 comes back as that same value, which callers comparing through Signed see as
    // negative.
    const int32_t d = static_cast<int32_t>(a - b);
    return d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
}

int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

template <class T> T EntryAt(const uint8_t* p)
{
    T v;
    // Copying the bytes out keeps the read valid whatever the alignment of the table inside the
    // image.
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Callers may pass null when they don't care. Each search stores false first, so its early -1
// return leaves a defined value.
void SetExact(bool* exact, bool value)
{
    if (exact)
        *exact = value;
}

} // namespace

// Keeps two candidates: the entry with no hard cost and least soft cost, and the one with least
// hard cost. Ties keep the earlier entry, so file order matters.
int32_t CShaderFile::FindParamSet0(const S_SHADER_LIGHTING_SET& key, bool* exact) const
{
    SetExact(exact, false);
    const uint32_t n = GetSetCount(0);
    if (!n)
        return -1;
    const uint32_t* K = key.aWord;
    // Key flags outside this mask are ignored, but the same bits set in an entry still count as
    // extras in the soft cost.
    const uint32_t kf = K[0] & 0x37FF;
    int32_t bestExact = -1, bestInexact = -1;
    int32_t bestSoft = 0, bestHard = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const S_SHADER_LIGHTING_SET entry = EntryAt<S_SHADER_LIGHTING_SET>(GetSetEntry(0, i));
        const uint32_t* E = entry.aWord;
        const uint32_t missing = kf - (E[0] & kf);
        // A missing flag weighs its own bit shifted up by 16, except bit 7, which adds just 1.
        // Missing 0x81 therefore costs 65537.
        uint32_t hard = ((missing & ~0x80u) << 16) + ((missing >> 7) & 1);
        uint32_t soft = (E[0] & ~kf) ? 1 : 0;
        // Too few lights cost 256 each. Surplus lights are soft if the entry's flag bit j-1 allows
        // them, otherwise 16 each. For a key of 3, an entry with 1 costs 512 hard; one with 5
        // costs 2 soft or 32 hard.
        for (int j = 1; j <= 4; ++j) {
            if (E[j] < K[j])
                hard += (K[j] - E[j]) * 256;
            else if (E[0] & (1u << (j - 1)))
                soft += E[j] - K[j];
            else
                hard += (E[j] - K[j]) * 16;
        }
        // A key without fog can use an entry that has it, at a soft cost, and the variant is then
        // not compared.
        if (K[6] == 0)
            soft += AbsDiff(E[6], 0);
        else
            hard += AbsDiff(E[6], K[6]) + AbsDiff(E[7], K[7]);
        hard += AbsDiff(K[5], E[5]) * 4096;
        // Without flag 0x100 the entry must have the key's shadow mode exactly. With it, a higher
        // mode can be merely soft: key 2 against entry 5 adds 3 to soft.
        if (!(E[0] & 0x100)) {
            hard += AbsDiff(K[8], E[8]);
        } else if (Signed(E[8]) >= 7 && Signed(K[8]) >= 7 && E[8] != K[8]) {
            hard += AbsDiff(K[8], E[8]);
        } else if (Signed(E[8]) < Signed(K[8]) || ((K[8] & 4) && Signed(E[8]) > 7)) {
            hard += K[8] - E[8];
        } else {
            soft += AbsDiff(K[8], E[8]);
        }
        // The two shadow values matter just when the key asks for a shadow mode.
        if (K[8] != 0)
            hard += AbsDiff(K[9], E[9]) * 4096 + AbsDiff(K[10], E[10]) * 256;
        if (hard == 0) {
            if (bestExact < 0 || Signed(soft) < bestSoft) {
                bestExact = static_cast<int32_t>(i);
                bestSoft = Signed(soft);
            }
            if (soft == 0)
                break;
        } else if (bestInexact < 0 || Signed(hard) < bestHard) {
            bestInexact = static_cast<int32_t>(i);
            bestHard = Signed(hard);
        }
    }
    // An entry without hard cost wins over the inexact candidate, however large its soft cost.
    if (bestExact >= 0) {
        SetExact(exact, true);
        return bestExact;
    }
    return bestInexact;
}

int32_t CShaderFile::FindParamSet1(uint32_t key, bool* exact) const
{
    SetExact(exact, false);
    const uint32_t n = GetSetCount(1);
    if (!n)
        return -1;
    const uint32_t k = key & 0xF1FF1;
    int32_t best = -1, bestCost = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t e = EntryAt<uint32_t>(GetSetEntry(1, i));
        if (e == k) {
            SetExact(exact, true);
            return static_cast<int32_t>(i);
        }
        // The XOR makes the highest differing bit dominate. For key 0x11, entry 0x10 costs 1 and
        // entry 0x01 costs 16.
        const int32_t cost = Signed(e ^ k);
        if (best < 0 || cost < bestCost) {
            best = static_cast<int32_t>(i);
            bestCost = cost;
        }
    }
    return best;
}

int32_t CShaderFile::FindParamSet2(const S_SHADER_SKINNING_SET& key, bool* exact) const
{
    SetExact(exact, false);
    const uint32_t n = GetSetCount(2);
    if (!n)
        return -1;
    const uint32_t kf = key.nFlags & 0x1D;
    const uint32_t keyWeights = key.nWeights + 1;
    // Capacity is the larger of weights plus one and bones. A key with 3 weights and no bones
    // needs 4; an entry with 1 weight and 2 bones offers 2, so it costs 2 * 4096.
    const uint32_t M = keyWeights > key.nBones ? keyWeights : key.nBones;
    int32_t best = -1, bestCost = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const S_SHADER_SKINNING_SET e = EntryAt<S_SHADER_SKINNING_SET>(GetSetEntry(2, i));
        uint32_t hard = (kf - (e.nFlags & kf)) << 16;
        // Entry flag 4 waives the indexed/non-indexed mismatch. Otherwise it costs 0x10000, or 1
        // when the indexed side has a single bone.
        if (!(e.nFlags & 4) && ((e.nBones == 0) != (key.nBones == 0)))
            hard += (e.nBones + key.nBones == 1) ? 1 : 0x10000;
        if (!(key.nFlags & 0x20) && (e.nFlags & 0x20))
            hard += 0x10000;
        const uint32_t entryWeights = e.nWeights + 1;
        const uint32_t have = entryWeights > e.nBones ? entryWeights : e.nBones;
        const int32_t shortBy = Signed(M - have);
        if (shortBy > 0)
            hard += static_cast<uint32_t>(shortBy) * 4096;
        if (!(e.nFlags & 1))
            hard += AbsDiff(e.nWeights, key.nWeights);
        // More influences than a non-zero key asks for are free. Zero on one side alone gets the
        // heaviest penalty, since it means a different kind of entry.
        if (e.nInfluences < key.nInfluences)
            hard += e.nInfluences ? (key.nInfluences - e.nInfluences) * 0x10000 : 0x1000000;
        else if (key.nInfluences == 0 && e.nInfluences != 0)
            hard += 0x1000000;
        if (hard == 0) {
            SetExact(exact, true);
            return static_cast<int32_t>(i);
        }
        if (best < 0 || Signed(hard) < bestCost) {
            best = static_cast<int32_t>(i);
            bestCost = Signed(hard);
        }
    }
    return best;
}

int32_t CShaderFile::FindParamSet3(const S_SHADER_MATERIAL_SET& key, bool* exact) const
{
    SetExact(exact, false);
    const uint32_t n = GetSetCount(3);
    if (!n)
        return -1;
    const uint32_t kf = key.nFlags & 0x0F;
    int32_t best = -1, bestCost = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const S_SHADER_MATERIAL_SET e = EntryAt<S_SHADER_MATERIAL_SET>(GetSetEntry(3, i));
        uint32_t d = ((kf - (e.nFlags & kf)) << 16) + (e.nValue ^ key.nValue);
        if (d == 0) {
            SetExact(exact, true);
            return static_cast<int32_t>(i);
        }
        uint32_t count = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t nibble = 0xFu << (4 * k);
            // A relaxed nibble is forgiven when the key's bits are a subset of the entry's. Entry
            // 3 with key 1 differs by 2, which clears to 0 and counts one; key 4 leaves 4
            // standing.
            if ((e.nFlags & (1u << k)) && (d & nibble)) {
                d &= ~(e.nValue & nibble);
                if (!(d & nibble))
                    ++count;
            }
        }
        uint32_t cost;
        // The search goes on after a relaxed match, because a later entry may need fewer relaxed
        // nibbles or none.
        if (d == 0) {
            SetExact(exact, true);
            cost = count;
        } else {
            cost = 4 * d + count;
        }
        if (best < 0 || Signed(cost) < bestCost) {
            best = static_cast<int32_t>(i);
            bestCost = Signed(cost);
        }
    }
    return best;
}

int32_t CShaderFile::FindParamSet4(const S_SHADER_STAGE_SET& key, bool* exact) const
{
    SetExact(exact, false);
    const uint32_t n = GetSetCount(4);
    if (!n)
        return -1;
    // Drops flags that mean nothing without their partners and adds the one 0x200 implies. So 0x90
    // becomes 0, and 0x210 becomes 0x208.
    uint32_t kf = key.nFlags & 0x7FF;
    if (!(kf & 0x20))
        kf &= ~0x80u;
    if (!(kf & 0x60))
        kf &= ~0x10u;
    if (kf & 0x200)
        kf |= 0x08;
    int32_t best = -1, bestCost = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const S_SHADER_STAGE_SET e = EntryAt<S_SHADER_STAGE_SET>(GetSetEntry(4, i));
        const uint32_t E0 = e.nFlags;
        uint32_t c = (kf - (E0 & kf)) << 16;
        // If 0x40 is the sole flag missing, 0x100 or 0x20 in the entry can stand in for it at cost
        // 1 or 2 instead of 0x400000.
        if (c != 0 && (kf & 0x40)) {
            const uint32_t d = kf & ~0x40u;
            if ((E0 & (d | 0x100)) == (d | 0x100))
                c = 1;
            else if ((E0 & (d | 0x20)) == (d | 0x20))
                c = 2;
        }
        // Entries lacking 0x10 pay for differences in these bits in both directions, so the 0x20
        // substitute above stays cheap just for entries that have 0x10.
        if (!(E0 & 0x10)) {
            const uint32_t m = (E0 & 0x100) ? 0x20 : 0x60;
            c += ((E0 ^ kf) & m) << 16;
        }
        if (E0 & 1) {
            if (e.nStageCount < key.nStageCount)
                c += (key.nStageCount - e.nStageCount) * 16;
        } else {
            c += AbsDiff(key.nStageCount, e.nStageCount) * 16;
        }
        if (key.nStageCount != 0 && e.nStageCount != 0) {
            // Pair 0 is judged by its alpha operation alone; its colour operation adds no cost.
            if (e.aOps[0].nAlpha == 0) {
                if (key.aOps[0].nAlpha != 0)
                    c += 16;
            } else if (!(E0 & 0x100) && !(E0 & 0x02)) {
                if (e.aOps[0].nAlpha != key.aOps[0].nAlpha)
                    c += 4;
            }
            if (!(E0 & 0x02)) {
                // The key's stage count comes from the caller: never past the eight pairs.
                const uint32_t stages = key.nStageCount < 8 ? key.nStageCount : 8;
                // Starts at 1 because pair 0 was handled above. Widening through int32_t keeps the
                // sign, so -1 against 0 differs by 1 and costs 16.
                for (uint32_t s = 1; s < stages; ++s)
                    c += 16 * (AbsDiff(uint32_t(int32_t(e.aOps[s].nColour)), uint32_t(int32_t(key.aOps[s].nColour))) +
                               AbsDiff(uint32_t(int32_t(e.aOps[s].nAlpha)), uint32_t(int32_t(key.aOps[s].nAlpha))));
            }
        }
        if ((kf & 0x20) && ((E0 ^ kf) & 0x80))
            c += 1;
        if (c == 0) {
            SetExact(exact, true);
            return static_cast<int32_t>(i);
        }
        if (best < 0 || Signed(c) < bestCost) {
            best = static_cast<int32_t>(i);
            bestCost = Signed(c);
        }
    }
    // Small costs still count as exact: a substituted flag (2), a differing first alpha (4) and a
    // 0x80 mismatch (1) total 7. One stage too few costs 16 and does not.
    SetExact(exact, bestCost < 16);
    return best;
}

int32_t CShaderFile::FindParamSet5(const int8_t key[3], bool* exact) const
{
    SetExact(exact, false);
    const uint32_t n = GetSetCount(5);
    if (!n || !key)
        return -1;
    int32_t best = -1, bestCost = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = GetSetEntry(5, i);
        const auto diff = [](int8_t a, int8_t b) { return static_cast<uint32_t>(a > b ? a - b : b - a); };
        // Each byte difference is at most 255, so the lower two total at most 65535 and cannot
        // outweigh one step of the first. The entry's fourth byte is not compared.
        const uint32_t cost = diff(int8_t(e[0]), key[0]) * 65536 + diff(int8_t(e[1]), key[1]) * 256 +
                              diff(int8_t(e[2]), key[2]);
        if (cost == 0) {
            SetExact(exact, true);
            return static_cast<int32_t>(i);
        }
        if (best < 0 || Signed(cost) < bestCost) {
            best = static_cast<int32_t>(i);
            bestCost = Signed(cost);
        }
    }
    return best;
}

} // namespace qel2

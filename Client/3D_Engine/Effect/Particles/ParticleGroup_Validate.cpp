// The load-time check of a particle group and of everything it reaches.
#include "ParticleGroup.h"

#include "ParticleMath.h"
#include "ParticleMotion.h"
#include "ParticleProgram.h"

#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"

namespace qel2 {

namespace {

constexpr int32_t kMaxAnimators = 64;
// Largest particle record: a block of one particle still fits the pool's largest block.
constexpr uint32_t kMaxRecordSize = 0x10000;

// The particle's first 16 bytes are its block's links and state: no field may lie there.
constexpr int32_t kFirstFieldOffset = 16;

// The smallest record that holds a kind's fixed fields.
uint32_t MinRecordSize(int32_t kind) { return kind == PG_AXIS_QUAD ? 144 : 96; }

} // namespace

namespace ParticleGroup {

uint32_t Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, kParticleGroupSize))
        return 0;
    const auto& g = *reinterpret_cast<const S_PARTICLE_GROUP*>(image + offset);
    // Groups that emit particles and the trail kinds are not built: refused.
    if (g.nKind < PG_QUAD || g.nKind > PG_AXIS_QUAD)
        return 0;
    const int64_t tmpl = LinkTarget(image, imageSize, offset + 20);
    if (tmpl < 0 || !FitsIn(imageSize, tmpl, 4))
        return 0;
    const uint32_t record = At<uint32_t>(image, uint32_t(tmpl));
    if (record < MinRecordSize(g.nKind) || record > kMaxRecordSize || (record & 3u) ||
        !FitsIn(imageSize, tmpl, record))
        return 0;
    const uint64_t perBlock = uint64_t(g.nBlockA) * g.nBlockB;
    if (perBlock > kMaxSlabCapacity || perBlock * record + kSlabHeaderBytes > (uint64_t(1) << kMaxBlockOrder))
        return 0;
    for (int32_t n = 0; n < kPropertyEntryCount; ++n) {
        const int32_t e = g.anEntries[n];
        if (e == -1)
            continue;
        if ((e & 3) || e < kFirstFieldOffset || !FitsIn(record, e, n == PE_LINK ? kLinkEntryBytes : 4))
            return 0;
    }
    if (g.nSeedEntry != -1 &&
        ((g.nSeedEntry & 3) || g.nSeedEntry < kFirstFieldOffset || !FitsIn(record, g.nSeedEntry, 4)))
        return 0;
    auto optional = [&](uint32_t field, auto check) {
        if (ReadI32(image, offset + field) == 0)
            return true;
        const int64_t at = LinkTarget(image, imageSize, offset + field);
        return at >= 0 && check(uint32_t(at)) != 0;
    };
    if (!optional(28, [&](uint32_t at) { return ValidateParticleProgram(image, imageSize, at, g); }))
        return 0;
    if (!optional(288, [&](uint32_t at) { return ValidateFrameSequencer(image, imageSize, at); }))
        return 0;
    if (!optional(292, [&](uint32_t at) { return ValidateMotionIntegrator(image, imageSize, at, g); }))
        return 0;
    if (!optional(316, [&](uint32_t at) { return ValidateParticleEvent(image, imageSize, at, g); }))
        return 0;
    if (g.nAnimatorCount < 0 || g.nAnimatorCount > kMaxAnimators)
        return 0;
    if (g.nAnimatorCount > 0) {
        const int64_t table = LinkTarget(image, imageSize, offset + 300);
        if (table < 0 || !FitsIn(imageSize, table, 4ull * uint32_t(g.nAnimatorCount)))
            return 0;
        for (int32_t i = 0; i < g.nAnimatorCount; ++i) {
            const int64_t a = LinkTarget(image, imageSize, uint64_t(table) + 4u * uint32_t(i));
            if (a < 0 || !ValidatePropertyAnimator(image, imageSize, uint32_t(a), record, record))
                return 0;
        }
    }
    return kParticleGroupSize;
}

} // namespace ParticleGroup

} // namespace qel2

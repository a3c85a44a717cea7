// The set of records a load check reaches: the same record reached twice is one record; any
// other pair that shares a byte is refused, whatever their order of arrival.
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

// Feeds lists of byte ranges to CRecordSpans and asks whether they keep apart. Each SRecord is a
// start, a size and a kind, covering the bytes from at up to but not including at + bytes. Apart
// adds a list forwards or backwards to a fresh set, so every case is checked in both orders.
struct SRecord {
    uint64_t at;
    uint64_t bytes;
    ERecordKind kind;
};

bool Apart(const std::vector<SRecord>& records, bool reversed)
{
    CRecordSpans spans;
    if (reversed)
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            spans.Add(it->at, it->bytes, it->kind);
    else
        for (const SRecord& r : records)
            spans.Add(r.at, r.bytes, r.kind);
    return spans.Apart();
}

} // namespace

TEST(EffectRecordSpans, OnlyTheSameRecordReachedTwiceMayShareBytes)
{
    // Two records count as one only when start, size and kind all match. Ranges that merely touch
    // are fine: [0, 16) and [16, 32) share nothing, while [0, 17) and [16, 32) share byte 16. In
    // the case with a repeated group, [0, 32) and [31, 35) share byte 31, and the repeat must not
    // hide that.
    const struct {
        const char* name;
        std::vector<SRecord> records;
        bool apart;
    } cases[] = {
        {"nothing", {}, true},
        {"neighbours", {{0, 16, RK_FORCE}, {16, 16, RK_FORCE}}, true},
        {"one record reached twice", {{32, 16, RK_FIELD}, {0, 8, RK_TABLE}, {32, 16, RK_FIELD}}, true},
        {"the same bytes as two kinds", {{32, 16, RK_FIELD}, {32, 16, RK_WEIGHT}}, false},
        {"the same start, another size", {{32, 16, RK_FIELD}, {32, 20, RK_FIELD}}, false},
        {"one inside another", {{0, 64, RK_ANIMATOR}, {16, 16, RK_FORCE}}, false},
        {"one byte shared", {{0, 17, RK_VOLUME}, {16, 16, RK_VALUE}}, false},
        {"an overlap behind a record reached twice",
         {{0, 32, RK_GROUP}, {0, 32, RK_GROUP}, {40, 8, RK_TABLE}, {31, 4, RK_TORQUE}},
         false},
        {"an empty record adds nothing", {{0, 16, RK_FORCE}, {8, 0, RK_FIELD}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Apart(c.records, false), c.apart);
        EXPECT_EQ(Apart(c.records, true), c.apart);
    }
}

TEST(EffectRecordSpans, AddingGivesBackTheSizeSoARefusalStaysARefusal)
{
    CRecordSpans spans;
    EXPECT_EQ(spans.Add(8, 24, RK_FIELD), 24u);
    // A size of 0 comes back as 0, so a caller can pass on a failed check's 0 through Add
    // unchanged.
    EXPECT_EQ(spans.Add(8, 0, RK_FIELD), 0u);
}

}  // namespace CALYXO_TEST_FILE

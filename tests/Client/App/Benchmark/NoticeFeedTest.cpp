// The combat notice feed: the score window's notices of kinds 2 and 4 become numbers in the
// floating-text store, over the actor the message list's result table names.
#include "Client/App/Benchmark/NoticeFeed.h"
#include "Client/GameState/HudNotice.h"
#include "Client/Visual/Overlay/FloatingTexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kSource = 0x01000010;
constexpr int32_t kTarget = 0x01000011;

int32_t Zero(int32_t)
{
    return 0;
}

// A notice as the handlers send it: kind, then the record words the kind's shape takes.
S_TASK_MESSAGE Notice(int32_t kind, int32_t code, int32_t value)
{
    // Kind 2 takes record words 0, 1, 3 and 4; kind 4 words 0 to 4.
    const int32_t strike[5] = {kSource, kTarget, 0, code | 0x1200, value};
    const int32_t skill[5] = {kSource, kTarget, 77, code | 0x3400, value};
    S_TASK_MESSAGE msg;
    const int32_t* record = kind == 4 ? skill : strike;
    EXPECT_TRUE(MakeNoticeMessage(record, kHudNoticeSentController, kind, msg));
    return msg;
}

struct S_FEED_CASE {
    const char* what;
    int32_t kind;
    int32_t code;
    int32_t value;
    int32_t shownOver;    // 0: nothing shown
    uint32_t flags;       // the display kind's flags
};

TEST(NoticeFeed, KindsAndEventCodesBecomeNumbersOverTheirActor)
{
    const S_FEED_CASE cases[] = {
        {"kind 2 hit", 2, 1, 35, kTarget, kFloatingTextCombat + 1},
        {"kind 2 heal", 2, 5, 12, kTarget, kFloatingTextCombat + 2},
        {"kind 2 miss", 2, 4, 0, kTarget, kFloatingTextCombat + 1},
        {"kind 4 hit", 4, 1, 20, kTarget, kFloatingTextCombat + 1},
        {"kind 4 heal", 4, 5, 9, kTarget, kFloatingTextCombat + 2},
        {"kind 4 code 26 swaps the ids", 4, 26, 40, kSource, kFloatingTextCombat + 1},
        {"kind 2 code 26 swaps the ids", 2, 26, 41, kSource, kFloatingTextCombat + 1},
        {"kind 1 dropped", 1, 1, 5, 0, 0},
        {"kind 3 dropped", 3, 1, 5, 0, 0},
        {"unknown code dropped", 2, 13, 5, 0, 0},
    };
    for (const S_FEED_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        auto texts = std::make_unique<CFloatingTexts>();
        S_FLOATING_TEXT_HOOKS hooks = texts->GetHooks();
        hooks.pfnRandom = Zero;
        texts->SetHooks(hooks);
        ForwardNoticeToMessageList(Notice(c.kind, c.code, c.value), *texts);
        CFloatingTextRing& ring = texts->GetCombatRing();
        if (c.shownOver == 0) {
            EXPECT_EQ(0, ring.GetCount());
            continue;
        }
        ASSERT_EQ(1, ring.GetCount());
        EXPECT_EQ(c.shownOver, ring.At(0).nActorId);
        EXPECT_EQ(c.value, ring.At(0).nValue);
        EXPECT_EQ(c.flags, ring.At(0).nFlags);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE

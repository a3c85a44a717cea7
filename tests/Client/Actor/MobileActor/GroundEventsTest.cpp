// Ground events of a mobile actor: the order of repeats, ends and begins.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"

namespace CALYXO_TEST_FILE {

namespace {

// Turns each callback into a short text, a letter for begin, end or repeat followed by the code in
// hex, so that order and codes are compared together: surface 99 beginning reads B63.
class CEventLog : public CMobileActor {
public:
    CEventLog() : CMobileActor(4, 9) {}
    void OnEventBegin(int32_t code, const S_COLLISION_TRIANGLE*, float) override { Log("B", code); }
    void OnEventEnd(int32_t code) override { Log("E", code); }
    void OnEventRepeat(int32_t code, const S_COLLISION_TRIANGLE*, float) override { Log("R", code); }
    void Log(const char* kind, int32_t code)
    {
        char text[32];
        // Area codes have the top bit set and are negative as int32_t; the cast gives %X the
        // unsigned value it expects.
        std::snprintf(text, sizeof(text), "%s%X", kind, static_cast<uint32_t>(code));
        events.push_back(text);
    }
    std::vector<std::string> events;
};

TEST(GroundEventsTest, AreaCodesRepeatWhereEqualAndEndAndBeginTheRestInTheAskedOrder)
{
    const uint8_t first[4] = {1, 2, 0, 0};
    const uint8_t second[4] = {1, 3, 0, 7};
    for (int32_t endFirst : {1, 0}) {
        CEventLog actor;
        actor.ApplyAreaCodes(first, 1);
        actor.events.clear();
        actor.ApplyAreaCodes(second, endFirst);
        // A code is 0x80000000 plus the byte's index times 256 plus the byte, so 3 at index 1
        // gives 80000103. Index 2 is zero both times and gives no event. The repeat comes first in
        // either order.
        const std::vector<std::string> expected =
            endFirst ? std::vector<std::string>{"R80000001", "E80000102", "B80000103", "B80000307"}
                     : std::vector<std::string>{"R80000001", "B80000103", "B80000307", "E80000102"};
        EXPECT_EQ(expected, actor.events);
        actor.events.clear();
        actor.ClearGroundEvents();
        EXPECT_EQ((std::vector<std::string>{"E80000001", "E80000103", "E80000307"}), actor.events);
    }
}

TEST(GroundEventsTest, TouchListsBeyondEightEntriesAreReadAsEight)
{
    CEventLog actor;
    S_COLLISION_HIT hit = {};
    for (int i = 0; i < kCollisionTouchMax; ++i)
        hit.touch.anSurfaceIds[i] = static_cast<uint16_t>(10 + i);
    hit.touch.nCount = 40;   // more than the list holds
    actor.ApplyTouchList(hit, 1);
    EXPECT_EQ(8u, actor.events.size());
    EXPECT_EQ(8, actor.m_Touch.nCount);
    actor.events.clear();
    // The list is now 10 and 99 against the stored 10 to 17: one repeat, one begin and seven ends
    // make nine events.
    hit.touch.nCount = 2;
    hit.touch.anSurfaceIds[1] = 99;
    actor.ApplyTouchList(hit, 0);
    // 10 stays, 99 begins as it is met, the six others and 11 end afterwards.
    ASSERT_EQ(9u, actor.events.size());
    EXPECT_EQ("RA", actor.events[0]);
    EXPECT_EQ("B63", actor.events[1]);
    EXPECT_EQ("EB", actor.events[2]);
}

TEST(GroundEventsTest, LeavingTheViewEndsTheRunningEvents)
{
    CEventLog actor;
    // Only the byte at index 2 is set, so exactly one event is running when the actor leaves.
    const uint8_t codes[4] = {0, 0, 5, 0};
    actor.ApplyAreaCodes(codes, 1);
    actor.events.clear();
    int32_t done = 0;
    actor.RemoveFromView(done);
    EXPECT_EQ(std::vector<std::string>{"E80000205"}, actor.events);
}

} // namespace

}  // namespace CALYXO_TEST_FILE

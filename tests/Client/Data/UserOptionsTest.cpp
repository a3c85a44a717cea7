/*
 * The default option block is compared with a byte image, and the values derived from display
 * settings and option bytes are checked against fixed results. The tests share the global
 * g_UserOptions, so each one that reads it resets it first.
 */
#include "Client/Data/UserOptions.h"

#include "Client/Base/StartupSwitches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

TEST(UserOptions, ResetFillsTheBlockByteForByte)
{
    // The 0xCC filling makes bytes that the reset leaves alone visible.
    std::memset(&g_UserOptions, 0xCC, sizeof(g_UserOptions));
    ResetUserOptions();
    std::vector<uint8_t> expected(2556, 0);
    const uint8_t a[] = {1, 1, 2, 1, 1, 100, 100, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                         1, 1, 5, 0, 1, 1, 50, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 3, 3, 1, 1, 1, 1, 1};
    const uint8_t b[] = {50, 50, 0, 0, 50, 50, 1, 50, 1, 1, 0, 0, 0, 2, 50, 1, 1, 1, 1, 1, 1, 100, 100, 100, 100, 100, 100};
    std::memcpy(expected.data(), a, sizeof(a));
    std::memcpy(expected.data() + 165, b, sizeof(b));
    std::memset(expected.data() + 305, 0xCC, 3); // not touched
    const int32_t display[4] = {768, 1024, 22, 1};
    std::memcpy(expected.data() + 308, display, sizeof(display));
    const uint8_t pad[] = {0, 1, 1, 1, 0};
    std::memcpy(expected.data() + 1764, pad, sizeof(pad));
    const uint8_t* actual = reinterpret_cast<const uint8_t*>(&g_UserOptions);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], actual[i]) << "offset " << i;
    EXPECT_EQ(100, g_UserOptions.OptionBytes[5]);
    EXPECT_EQ(50, g_UserOptions.OptionBytes[170]);
    // The first run of defaults covers bytes 0 to 52, so byte 53 is the first zero after it. Byte
    // 170 above is the sixth of the run at 165.
    EXPECT_EQ(0, g_UserOptions.OptionBytes[53]);
}

TEST(UserOptions, DisplayFieldsComeFromTheCurrentSettings)
{
    ResetUserOptions();
    // Cleared so that the 1 expected below can come only from InitDisplayOptions.
    g_nOptionsReady = 0;
    CDisplaySettings current;
    current.m_nWindowed = 1;
    current.m_nWidth = 800;
    current.m_nHeight = 600;
    current.m_nBackBufferFormat = 21;
    InitDisplayOptions(&current);
    EXPECT_EQ(1, g_nOptionsReady);
    // The windowed setting is stored inverted: windowed 1 becomes full screen 0.
    EXPECT_EQ(0, g_UserOptions.FullScreen);
    EXPECT_EQ(800, g_UserOptions.DisplayWidth);
    EXPECT_EQ(600, g_UserOptions.DisplayHeight);
    EXPECT_EQ(21, g_UserOptions.DisplayFormat);
    const CDisplaySettings defaults;
    InitDisplayOptions(&defaults);
    EXPECT_EQ(1, g_UserOptions.FullScreen);
    EXPECT_EQ(1024, g_UserOptions.DisplayWidth);
    EXPECT_EQ(1, UseHardwareCursor());
    EXPECT_EQ(1, GetBackBufferSwitch());
    EXPECT_EQ(0, MapGraphicsOptionA());
    EXPECT_EQ(0, MapGraphicsOptionB());
}

TEST(UserOptions, LoadLevelsAndActorRangeFollowTheirFormulas)
{
    EXPECT_EQ(0, MapLoadLevel(2));
    EXPECT_EQ(1, MapLoadLevel(1));
    EXPECT_EQ(2, MapLoadLevel(0));
    // A value outside 0 to 2 is treated like 0.
    EXPECT_EQ(2, MapLoadLevel(7));
    // From 1 to 100 the range grows evenly from 30 to 500 and the fraction is dropped: 50 gives 30
    // + 49 * 470 / 99 = 262.6, hence 262. Values outside give the full 500.
    const struct {
        uint8_t value;
        uint32_t range;
    } cases[] = {{1, 30}, {50, 262}, {100, 500}, {0, 500}, {101, 500}, {255, 500}, {2, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(c.range, ComputeActorRange(c.value)) << int(c.value);
    ResetUserOptions();
    // The reset leaves this option at a value that maps to 262, the range of 50.
    EXPECT_EQ(262u, ApplyActorRangeOption());
}

} // namespace

}  // namespace CALYXO_TEST_FILE

/*
 * Pins the arithmetic that stores the window's rectangle and that later places a window of a given
 * size in the work area.
 */
#include <gtest/gtest.h>

#include "Client/App/WindowGeometry.h"

namespace CALYXO_TEST_FILE {

TEST(WindowGeometry, StoreKeepsLeftAndTopWhenBothAreNegative)
{
    StoreWindowGeometry(0, 800, 600, 10, 20);
    // The old left and top stay, and the far edges are rebuilt from them: 10 + 1024 = 1034 and 20
    // + 768 = 788.
    StoreWindowGeometry(1, 1024, 768, -1, -1);
    EXPECT_EQ(g_WindowGeometry.nFullScreen, 1);
    EXPECT_EQ(g_WindowGeometry.nLeft, 10);
    EXPECT_EQ(g_WindowGeometry.nTop, 20);
    EXPECT_EQ(g_WindowGeometry.nRight, 1034);
    EXPECT_EQ(g_WindowGeometry.nBottom, 788);
}

TEST(WindowGeometry, PlacementInTheWorkAreaPerAxis)
{
    struct Case {
        int stored, size, expected;
        const char* what;
    };
    // Work area 0..1000 on the axis.
    const Case cases[] = {
        {100, 400, 100, "fits from the stored start"},
        {800, 400, 600, "would overflow: end-aligned"},
        {-100, 400, 0, "starts before the area while reaching into it"},
        {-50, 1200, 0, "wider than the area: its start"},
        {2000, 400, 300, "wholly outside: centred"},
        {-900, 400, 300, "wholly before: centred"},
    };
    // End-aligned means 1000 - 400 = 600, centred means (1000 - 400) / 2 = 300.
    for (const Case& c : cases)
        EXPECT_EQ(PlaceOnAxis(c.stored, 0, 1000, c.size), c.expected) << c.what;
}

TEST(WindowGeometry, EmptyStoredRectangleCentresTheWindow)
{
    S_WINDOW_GEOMETRY empty = {};
    int32_t left = -1, top = -1;
    // Across, (1280 - 1030) / 2 = 125; down, (1000 - 1200) / 2 = -100, which becomes 0.
    PlaceWindowInWorkArea(empty, 0, 0, 1280, 1000, 1030, 1200, &left, &top);
    EXPECT_EQ(left, 125);
    EXPECT_EQ(top, 0); // a negative offset counts as 0
}

}  // namespace CALYXO_TEST_FILE

// The renderer's geometry, recorded without a device: nine-slice frames, axis modes, clipped
// images, digits, outlines and the clip stack.
#include "Client/UI/Draw/UIRenderer.h"
#include "UIDrawTestSupport.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

// Opaque white for the tests that check geometry, where the colour does not matter.
const CColor32 kWhite(255, 255, 255, 255);

// Pieces 0..8 of a skin: images 10..18, sizes chosen so every border differs.
void MakeSkin(S_UI_FRAME_SKIN& skin)
{
    // Each border is the largest piece along its side: top max(9, 10, 8) = 10, bottom max(6, 4, 5)
    // = 6, left max(5, 4, 7) = 7, right max(6, 3, 2) = 6. Pieces smaller than their border show
    // how they are aligned inside their cell.
    const uint16_t w[9] = {5, 8, 6, 4, 8, 3, 7, 8, 2};
    const uint16_t h[9] = {9, 10, 8, 8, 8, 8, 6, 4, 5};
    for (int i = 0; i < 9; ++i)
        g_UIImageTable.SetImage(10 + i, MakeImage(uint16_t(i * 10), 0, w[i], h[i]));
    skin.Reset();
    for (int i = 0; i < 9; ++i)
        skin.SetPiece(i, 10 + i, 0);
    // The borders come from the image sizes, so the images must be in the table and the pieces set
    // before this call.
    skin.UpdateBorders(); // top 10, bottom 6, left 7, right 6
}

} // namespace

TEST(UIRendererSkin, NineSliceQuadsMatchTheGoldenList)
{
    CRecordingScope scope;
    S_UI_FRAME_SKIN skin;
    MakeSkin(skin);
    ASSERT_EQ(skin.nTop, 10);
    ASSERT_EQ(skin.nBottom, 6);
    ASSERT_EQ(skin.nLeft, 7);
    ASSERT_EQ(skin.nRight, 6);
    // The frame covers x 100 to 160 and y 50 to 90. Taking off the borders leaves the middle
    // column from 107 to 154 and the middle row from 60 to 84, and these four lines bound all nine
    // cells.
    g_UIRenderer.DrawFrameSkin(100, 50, 60, 40, skin, 0.0f, kWhite);
    const std::vector<S_RECORDED_RECT> golden = {
        {102, 51, 107, 60},  // top-left 5 x 9, hugging the inner corner of its 7 x 10 cell
        {107, 50, 154, 60},  // top stretched along, own height at the cell's end (10)
        {154, 52, 160, 60},  // top-right 6 x 8 at the cell's start horizontally, end vertically
        {103, 60, 107, 84},  // left 4 wide at the end, stretched down
        {107, 60, 154, 84},  // centre stretched both ways
        {154, 60, 157, 84},  // right 3 wide at the start
        {100, 84, 107, 90},  // bottom-left 7 x 6
        {107, 84, 154, 88},  // bottom 4 high at the start
        {154, 84, 156, 89},  // bottom-right 2 x 5
    };
    EXPECT_EQ(scope.recorder.Rects(), golden);
}

TEST(UIRendererSkin, NarrowFramesLeaveOutTheMiddleColumn)
{
    CRecordingScope scope;
    S_UI_FRAME_SKIN skin;
    MakeSkin(skin);
    // The borders need 7 + 6 = 13 and only 12 are there, so nothing is left for the middle column.
    // Three rows of two columns make the six quads.
    g_UIRenderer.DrawFrameSkin(0, 0, 12, 40, skin, 0.0f, kWhite); // narrower than 7 + 6
    EXPECT_EQ(scope.recorder.quads.size(), 6u);                   // corners and sides only
    scope.recorder.quads.clear();
    S_UI_FRAME_SKIN invalid;
    invalid.Reset();
    // A skin that was only reset has no pieces, and drawing it adds no quads.
    g_UIRenderer.DrawFrameSkin(0, 0, 100, 100, invalid, 0.0f, kWhite);
    EXPECT_TRUE(scope.recorder.quads.empty());
}

TEST(UIRendererImage, AxisModesPlaceTheImage)
{
    CRecordingScope scope;
    const S_UI_IMAGE img = MakeImage(0, 0, 20, 10);
    struct Case {
        int h, v;
        // The box is 12 by 30 at (10, 20) and the image 20 by 10. Start and end keep the image's
        // own size even where it is wider than the box: aligned to the end it runs from 22 - 20 =
        // 2 to 22. Only stretching takes the size of the box.
        S_RECORDED_RECT rect;
    } cases[] = {
        {UI_AXIS_START, UI_AXIS_START, {10, 20, 30, 30}},
        {UI_AXIS_END, UI_AXIS_END, {10 + 12 - 20, 20 + 30 - 10, 22, 50}}, // box narrower: starts before it
        {UI_AXIS_STRETCH, UI_AXIS_STRETCH, {10, 20, 22, 50}},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty recorder, so index 0 is the quad of that case.
        scope.recorder.quads.clear();
        g_UIRenderer.DrawImageRect(img, c.h, c.v, 10, 20, 12, 30, kWhite);
        ASSERT_EQ(scope.recorder.quads.size(), 1u);
        EXPECT_EQ(scope.recorder.Rects()[0], c.rect) << c.h << "," << c.v;
    }
    scope.recorder.quads.clear();
    g_UIRenderer.DrawImageRect(img, UI_AXIS_STRETCH, UI_AXIS_STRETCH, 0, 0, 0, 10, kWhite);
    g_UIRenderer.DrawImageRect(MakeImage(0, 0, 4, 4, 0x03000005), 1, 1, 0, 0, 10, 10, kWhite);
    EXPECT_TRUE(scope.recorder.quads.empty()); // empty box, textures not loaded
}

TEST(UIRendererImage, RepeatModeDrawsOneFewerThanTheCopiesThatFit)
{
    CRecordingScope scope;
    // The two copies share the whole width, so each is stretched from 10 to 17.5. Their common
    // edge is recorded as 17 for both, which leaves no gap between them.
    g_UIRenderer.DrawImageRect(MakeImage(0, 0, 10, 10), UI_AXIS_REPEAT, UI_AXIS_STRETCH, 0, 0, 35, 10, kWhite);
    // 35 / 10 - 1 = 2 columns of 17.5 pixels.
    const std::vector<S_RECORDED_RECT> golden = {{0, 0, 17, 10}, {17, 0, 35, 10}};
    EXPECT_EQ(scope.recorder.Rects(), golden);
}

TEST(UIRendererImage, ClippedImageCutsTextureCoordinates)
{
    CRecordingScope scope; // texture 256 x 128
    const S_UI_IMAGE img = MakeImage(64, 32, 20, 10);
    // The image keeps its 20 by 10 and covers x 100 to 120 and y 100 to 110. The clip gives edges,
    // not a size, and takes 5 off the left and 2 off the top.
    g_UIRenderer.DrawImageClipped(img, UI_AXIS_START, UI_AXIS_START, {100, 100, 50, 50}, {105, 102, 200, 200}, 0.0f,
                                  kWhite);
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    const S_UI_QUAD& q = scope.recorder.quads[0];
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{105, 102, 120, 110}));
    // The texture coordinates move with the cut edges, so the visible part is not squeezed: u
    // starts at 64 + 5 = 69 and still ends at 64 + 20 = 84, v starts at 32 + 2 = 34.
    EXPECT_FLOAT_EQ(q.fU0, 69.0f / 256.0f);
    EXPECT_FLOAT_EQ(q.fU1, 84.0f / 256.0f);
    EXPECT_FLOAT_EQ(q.fV0, 34.0f / 128.0f);
    // A reversed clip draws nothing.
    g_UIRenderer.DrawImageClipped(img, 1, 1, {100, 100, 50, 50}, {130, 100, 120, 200}, 0.0f, kWhite);
    EXPECT_EQ(scope.recorder.quads.size(), 1u);
}

TEST(UIRendererImage, FrameSkinPartDrawsOnlyTheFilledWindow)
{
    CRecordingScope scope;
    S_UI_FRAME_SKIN skin;
    MakeSkin(skin);
    // Left half of a 100 wide frame: left column and centre, not the right column.
    g_UIRenderer.DrawFrameSkinPart(0, 0, 100, 40, 0.0f, 0.0f, 0.5f, 1.0f, skin, 0.0f, kWhite);
    // The filled part ends at x = 50, inside the centre column from 7 to 94. Left and centre
    // columns in three rows give six quads, and the centre ones are cut at 50.
    EXPECT_EQ(scope.recorder.quads.size(), 6u);
    for (const S_RECORDED_RECT& r : scope.recorder.Rects())
        EXPECT_LE(r.r, 50);
    scope.recorder.quads.clear();
    // The part starts at 0.6 and ends at 0.5, so it is empty and nothing is drawn.
    g_UIRenderer.DrawFrameSkinPart(0, 0, 100, 40, 0.6f, 0.0f, 0.5f, 1.0f, skin, 0.0f, kWhite);
    EXPECT_TRUE(scope.recorder.quads.empty());
}

TEST(UIRendererDigits, DigitsOfTwelveA3SkipTheLetter)
{
    CRecordingScope scope;
    // DrawDigits takes digit d from image 368 + d, so all ten must be registered before drawing.
    for (int d = 0; d < 10; ++d)
        g_UIImageTable.SetImage(368 + d, MakeImage(uint16_t(d * 12), 0, 12, 16));
    // The start is rounded to (10, 21). Each digit is 12 wide but the next begins only 10 further
    // on, so neighbours overlap by 2. The letter takes no space: the 3 follows at 30, directly
    // after the 2 at 20.
    g_UIRenderer.DrawDigits(L"12a3", kWhite, 10.4f, 20.6f, 0.0f, 1.0f);
    ASSERT_EQ(scope.recorder.quads.size(), 3u);
    const std::vector<S_RECORDED_RECT> golden = {{10, 21, 22, 37}, {20, 21, 32, 37}, {30, 21, 42, 37}};
    EXPECT_EQ(scope.recorder.Rects(), golden);
    scope.recorder.quads.clear();
    // The scale applies to size and step alike: digits of 24 by 32, placed 20 apart.
    g_UIRenderer.DrawDigits(L"99", kWhite, 0, 0, 0.0f, 2.0f);
    EXPECT_EQ(scope.recorder.Rects(), (std::vector<S_RECORDED_RECT>{{0, 0, 24, 32}, {20, 0, 44, 32}}));
}

TEST(UIRendererDigits, StopsAtADigitWithoutTexture)
{
    CRecordingScope scope;
    // Only the 5 has no texture.
    for (int d = 0; d < 10; ++d)
        g_UIImageTable.SetImage(368 + d, MakeImage(0, 0, 12, 16, d == 5 ? -1 : 0x03000000));
    // The 1 is drawn, the 5 ends the whole call, and 2 and 3 are left out although their images
    // are usable. This differs from a letter, which is skipped while drawing goes on.
    g_UIRenderer.DrawDigits(L"1523", kWhite, 0, 0, 0.0f, 1.0f);
    EXPECT_EQ(scope.recorder.quads.size(), 1u);
}

TEST(UIRendererShapes, OutlineIsFourOnePixelBars)
{
    CRecordingScope scope;
    g_UIRenderer.DrawRectOutline(10, 20, 30, 40, kWhite);
    // The bars share no pixel: the top one has the full width, the sides start below it and take
    // the lower corners, and the bottom one fits between them from 11 to 39. A translucent outline
    // therefore has no darker corners.
    const std::vector<S_RECORDED_RECT> golden = {{10, 20, 40, 21}, {11, 59, 39, 60}, {10, 21, 11, 60}, {39, 21, 40, 60}};
    EXPECT_EQ(scope.recorder.Rects(), golden);
    // Solid shapes are drawn without a texture, so only their colour counts.
    for (const S_UI_QUAD& q : scope.recorder.quads)
        EXPECT_EQ(q.pTexture, nullptr);
}

TEST(UIRendererShapes, GradientKeepsOneColourPerCorner)
{
    CRecordingScope scope;
    const CColor32 a(1, 2, 3, 4), b(5, 6, 7, 8), c(9, 10, 11, 12), d(13, 14, 15, 16);
    // The position is rounded to whole pixels, 0.4 to 0 and 0.6 to 1, and the four colours reach
    // the quad in the order they are passed.
    g_UIRenderer.DrawGradientRect(0.4f, 0.6f, 10, 10, a, b, c, d);
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    const S_UI_QUAD& q = scope.recorder.quads[0];
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{0, 1, 10, 11}));
    EXPECT_TRUE(q.aColours[0].Equals(a));
    EXPECT_TRUE(q.aColours[1].Equals(b));
    EXPECT_TRUE(q.aColours[2].Equals(c));
    EXPECT_TRUE(q.aColours[3].Equals(d));
}

TEST(UIRendererClip, PushIntersectsWithTheParentAndPopRestoresIt)
{
    CRecordingScope scope; // screen 640 x 480
    ASSERT_TRUE(g_UIRenderer.Begin());
    // The first rectangle is cut to the screen: x from -10 to 90 becomes 0 to 90, so its width
    // drops to 90.
    EXPECT_EQ(g_UIRenderer.PushClipRect(-10, 10, 100, 100), 1);
    EXPECT_EQ(g_UIRenderer.PushClipRect(50, 50, 100, 100), 1);
    ASSERT_EQ(scope.recorder.scissors.size(), 2u);
    EXPECT_TRUE(scope.recorder.scissors[0].first);
    // These references point into the recorder's list. Each pop that changes the scissor appends
    // to that list and may move it, so both are read before the first pop.
    const S_UI_CLIP_RECT& first = scope.recorder.scissors[0].second;
    EXPECT_EQ((std::vector<int>{first.x, first.y, first.w, first.h}), (std::vector<int>{0, 10, 90, 100}));
    // The overlap with the first rectangle runs from 50 to 90 across and from 50 to 110 down,
    // which gives 40 by 60.
    const S_UI_CLIP_RECT& second = scope.recorder.scissors[1].second;
    EXPECT_EQ((std::vector<int>{second.x, second.y, second.w, second.h}), (std::vector<int>{50, 50, 40, 60}));
    g_UIRenderer.PopClipRect();
    // Popping sends the parent's rectangle again, because the device knows only the latest one.
    EXPECT_EQ(scope.recorder.scissors.back().second.w, 90);
    EXPECT_TRUE(scope.recorder.scissors.back().first);
    g_UIRenderer.PopClipRect(); // the last one: full screen, test off
    EXPECT_FALSE(scope.recorder.scissors.back().first);
    EXPECT_EQ(scope.recorder.scissors.back().second.w, 640);
    EXPECT_EQ(scope.recorder.scissors.back().second.h, 480);
    const size_t n = scope.recorder.scissors.size();
    // A pop on an empty stack sends nothing and the depth stays at 0 instead of going negative.
    g_UIRenderer.PopClipRect(); // empty: nothing
    EXPECT_EQ(scope.recorder.scissors.size(), n);
    EXPECT_EQ(g_UIRenderer.GetClipDepth(), 0);
    g_UIRenderer.End();
}

TEST(UIRendererClip, ARectangleOutsideTheClipPushesAnEmptyOne)
{
    CRecordingScope scope;
    g_UIRenderer.Begin();
    g_UIRenderer.PushClipRect(0, 0, 100, 100);
    // The two rectangles do not touch. The empty result still takes a place on the stack, so every
    // push needs its pop here too.
    g_UIRenderer.PushClipRect(200, 200, 50, 50);
    const S_UI_CLIP_RECT& r = g_UIRenderer.GetClipRect(1);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 0, 0, 0}));
    g_UIRenderer.PopClipRect();
    g_UIRenderer.PopClipRect();
    g_UIRenderer.End();
}

TEST(UIRendererClip, PushesBeyondFiveAreCountedButNotStored)
{
    CRecordingScope scope;
    g_UIRenderer.Begin();
    // Rectangle i starts at i and ends at i + 100. Intersected with those before it, it keeps its
    // own left edge, so the x of an entry tells its level.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g_UIRenderer.PushClipRect(float(i), float(i), 100, 100), 1);
    EXPECT_EQ(g_UIRenderer.GetClipDepth(), 7);
    EXPECT_EQ(scope.recorder.scissors.size(), 5u); // the sixth and seventh change nothing
    EXPECT_EQ(g_UIRenderer.GetClipRect(4).x, 4);
    // The sixth and seventh pushes only raised the depth, so their pops only lower it. Counting
    // them keeps pushes and pops paired at every depth.
    g_UIRenderer.PopClipRect();
    g_UIRenderer.PopClipRect();
    EXPECT_EQ(scope.recorder.scissors.size(), 5u); // still inside the fifth
    // This one leaves the fifth rectangle and brings back the fourth, whose x is 3.
    g_UIRenderer.PopClipRect();
    ASSERT_EQ(scope.recorder.scissors.size(), 6u);
    EXPECT_EQ(scope.recorder.scissors.back().second.x, 3);
    // With the three pops above this makes seven, as many as there were pushes. The last of them
    // turns the scissor test off.
    for (int i = 0; i < 4; ++i)
        g_UIRenderer.PopClipRect();
    EXPECT_FALSE(scope.recorder.scissors.back().first);
    EXPECT_EQ(g_UIRenderer.GetClipDepth(), 0);
    g_UIRenderer.End();
}

TEST(UIRendererClip, BeginEmptiesTheStack)
{
    CRecordingScope scope;
    g_UIRenderer.Begin();
    // This push has no pop on purpose: Begin has to drop what the previous frame left behind, or
    // it would clip the next one.
    g_UIRenderer.PushClipRect(0, 0, 10, 10);
    g_UIRenderer.End();
    g_UIRenderer.Begin();
    EXPECT_EQ(g_UIRenderer.GetClipDepth(), 0);
    g_UIRenderer.End();
}

TEST(UIElementDrawing, BoxWithABorderInsetsItsFillAndDimsWithTheElement)
{
    CRecordingScope scope;
    CRecordingElement* e = new CRecordingElement(kTaskClassControl, 0x12001);
    e->AddStyle(UI_STYLE_SCREEN_POS);
    e->SetPosition(CUIPoint(10, 20));
    e->SetSize(CUIPoint(30, 40));
    // The corners are relative to the element, so (0, 0) lands at (10, 20) on the screen. The four
    // border bars are drawn first and the fill last, one pixel in on every side so that it does
    // not cover them.
    e->DrawBox(CUIPoint(0, 0), CUIPoint(30, 40), CColor32(0, 0, 255, 200), CColor32(255, 255, 255, 255));
    ASSERT_EQ(scope.recorder.quads.size(), 5u);
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{10, 20, 40, 21}));
    EXPECT_EQ(scope.recorder.Rects()[4], (S_RECORDED_RECT{11, 21, 39, 59}));
    EXPECT_EQ(scope.recorder.quads[4].aColours[0].a, 200);
    scope.recorder.quads.clear();
    // An all-zero border: only the fill, over the whole rectangle.
    e->DrawBox(CUIPoint(0, 0), CUIPoint(30, 40), CColor32(0, 0, 255, 200), CColor32(0, 0, 0, 0));
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{10, 20, 40, 60}));
    // A disabled element draws at 0.6 of the alpha.
    scope.recorder.quads.clear();
    e->SetDisabled(true);
    e->DrawBox(CUIPoint(0, 0), CUIPoint(30, 40), CColor32(0, 0, 255, 200), CColor32(0, 0, 0, 0));
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    // 200 * 0.6 = 120. The dimming happens while drawing, as the caller passes the same colour as
    // before.
    EXPECT_EQ(scope.recorder.quads[0].aColours[0].a, 120);
    // The element was never given a parent, so the test has to destroy it itself.
    e->Destroy();
}

}  // namespace CALYXO_TEST_FILE

// The render-module table: which row each kind takes for the device's shader levels.
#include <gtest/gtest.h>

#include "Client/Render/Passes/RenderModuleFactory.h"
#include "Client/Render/Passes/RenderModules.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Turns the row that FindModuleFactory returns into its index in the table, or -1 for null, so the
// tests can compare choices as plain numbers. One test looks up the kinds under four sets of
// device caps. Another calls the create functions of the first two rows and reads what the
// installed creator noted in s_MarkerCalls.
int RowOf(int32_t type, const S_GRAPHICS_CAPS& caps)
{
    const S_RENDER_MODULE_FACTORY* row = FindModuleFactory(type, caps);
    return row ? static_cast<int>(row - kRenderModuleFactories) : -1;
}

TEST(RenderModuleFactory, EachKindTakesTheFirstRowItsDeviceMeets)
{
    // From model2 to vs3ps2 only the second value rises, and no expected row changes. The high set
    // also raises the third and fourth, which moves the field from row 4 to 6 and the actor from 7
    // to 9.
    const S_GRAPHICS_CAPS fixed = {0, 0, 0, 0};
    const S_GRAPHICS_CAPS model2 = {0, 3, 3, 0};
    const S_GRAPHICS_CAPS vs3ps2 = {0, 5, 3, 0};
    const S_GRAPHICS_CAPS high = {0, 5, 5, 1};
    const struct {
        int32_t nType;
        int nFixed, nModel2, nVs3Ps2, nHigh;
    } cases[] = {
        {RENDER_MODULE_MARKER, 1, 0, 0, 0},      {RENDER_MODULE_SKY, 3, 2, 2, 2},
        {RENDER_MODULE_FIELD, 5, 4, 4, 6},       {RENDER_MODULE_ACTOR, 8, 7, 7, 9},
        {RENDER_MODULE_EFFECT, 11, 10, 10, 10},  {RENDER_MODULE_SHADOW_MAP, -1, 12, 12, 12},
        {RENDER_MODULE_WATER, 13, 13, 13, 13},   {RENDER_MODULE_WATER_STEP, -1, 14, 14, 14},
        {8, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.nFixed, RowOf(c.nType, fixed)) << "type " << c.nType;
        EXPECT_EQ(c.nModel2, RowOf(c.nType, model2)) << "type " << c.nType;
        EXPECT_EQ(c.nVs3Ps2, RowOf(c.nType, vs3ps2)) << "type " << c.nType;
        EXPECT_EQ(c.nHigh, RowOf(c.nType, high)) << "type " << c.nType;
    }
}

// Kept at file level because RecordMarkerCall is a plain function with no object to write to.
std::vector<bool> s_MarkerCalls;

CRenderModule* RecordMarkerCall(bool fixedFunction)
{
    s_MarkerCalls.push_back(fixedFunction);
    return nullptr;
}

TEST(RenderModuleFactory, MarkerRowsAskTheInstalledMakerForTheirShaderVariant)
{
    const S_RENDER_MODULE_FACTORY& shader2 = kRenderModuleFactories[0];
    const S_RENDER_MODULE_FACTORY& fixed = kRenderModuleFactories[1];
    ASSERT_EQ(RENDER_MODULE_MARKER, shader2.nType);
    ASSERT_EQ(RENDER_MODULE_MARKER, fixed.nType);
    s_MarkerCalls.clear();
    // This has to run before the creator is set, as it checks the empty state.
    EXPECT_EQ(nullptr, shader2.pfnCreate()) << "no maker installed";
    SetMarkerModuleCreator(RecordMarkerCall);
    shader2.pfnCreate();
    fixed.pfnCreate();
    // Uninstalls the recorder so that later tests do not reach it.
    SetMarkerModuleCreator(nullptr);
    EXPECT_EQ((std::vector<bool>{false, true}), s_MarkerCalls);
}

TEST(RenderModuleFactory, WithoutCapsThereIsNoRow)
{
    // The program's graphics task has no device here, so its caps cannot be read.
    EXPECT_EQ(nullptr, FindModuleFactory(RENDER_MODULE_SKY));
}

} // namespace

}  // namespace CALYXO_TEST_FILE

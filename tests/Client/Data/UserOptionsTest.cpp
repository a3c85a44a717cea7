#include "Client/Data/UserOptions.h"

#include "Client/Data/TextTables.h"
#include "Client/RootTask.h"
#include "Client/StartupSwitches.h"
#include "Client/TaskNode.h"

#include "tools/DataWriters/TextTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class CFakeModeDevice : public IDisplayModeDevice {
public:
    uint32_t width = 1024, height = 768;
    int resets = 0;
    uint32_t lastFormat = 0;
    bool GetBackBufferSize(uint32_t& w, uint32_t& h) const override
    {
        w = width;
        h = height;
        return true;
    }
    void ResetDevice(uint32_t w, uint32_t h, uint32_t format) override
    {
        ++resets;
        width = w;
        height = h;
        lastFormat = format;
    }
};

class CUITaskProbe : public CTaskNode {
public:
    CUITaskProbe() : CTaskNode(6, 5) { g_RootTask.Register(this); }
    ~CUITaskProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> received;
};

S_DISPLAY_MODE_ENTRY Entry(uint32_t windowed, uint32_t w, uint32_t h, uint32_t format = 22)
{
    S_DISPLAY_MODE_ENTRY e{};
    e.nWindowed = windowed;
    e.nOne = 1;
    e.combo.nWidth = w;
    e.combo.nHeight = h;
    e.combo.nFormat = format;
    return e;
}

TEST(UserOptions, ResetFillsTheBlockByteForByte)
{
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
    EXPECT_EQ(0, g_UserOptions.OptionBytes[53]);
}

TEST(UserOptions, DisplayFieldsComeFromTheCurrentSettings)
{
    ResetUserOptions();
    CDisplaySettings current;
    current.m_nWindowed = 1;
    current.m_nWidth = 800;
    current.m_nHeight = 600;
    current.m_nBackBufferFormat = 21;
    InitDisplayOptions(&current);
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
    EXPECT_EQ(2, MapLoadLevel(7));
    const struct {
        uint8_t value;
        uint32_t range;
    } cases[] = {{1, 30}, {50, 262}, {100, 500}, {0, 500}, {101, 500}, {255, 500}, {2, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(c.range, ComputeActorRange(c.value)) << int(c.value);
    ResetUserOptions();
    EXPECT_EQ(262u, ApplyActorRangeOption());
}

TEST(UserOptions, LabelsAreBuiltAndTheCurrentModeIsSelected)
{
    ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable([] {
        std::vector<std::u16string> texts(327, u"");
        texts[325] = u"%1 full screen";
        texts[326] = u"%1 window";
        return tools::MakeTextTableSpec(1, texts);
    }())));
    ResetUserOptions();
    CUITaskProbe probe;
    CFakeModeDevice device;
    const CDisplayModeList list = {Entry(0, 800, 600), Entry(0, 1024, 768), Entry(1, 1024, 768)};
    BuildDisplayModeOptions(list, &device);
    ASSERT_EQ(3u, g_DisplayModeOptions.nCount);
    EXPECT_EQ(L" 800 x  600 full screen", g_DisplayModeOptions.labels[0]);
    EXPECT_EQ(L"1024 x  768 window", g_DisplayModeOptions.labels[2]);
    EXPECT_EQ(1, g_DisplayModeOptions.nSelected);
    ASSERT_EQ(1u, probe.received.size());
    EXPECT_EQ(TASK_KIND_DATA, probe.received[0].nKind);
    EXPECT_EQ(0x60016, probe.received[0].nSubId);
    UnloadTextTable1();
    FreeDisplayModeOptions();
}

TEST(UserOptions, OnlyAChangedModeResetsTheDevice)
{
    ResetUserOptions();
    CFakeModeDevice device;
    const CDisplayModeList list = {Entry(0, 800, 600), Entry(0, 1024, 768), Entry(1, 1024, 768, 21)};
    BuildDisplayModeOptions(list, &device);
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(0, device.resets);
    g_DisplayModeOptions.nSelected = 2;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(1, device.resets);
    EXPECT_EQ(0, g_UserOptions.FullScreen);
    EXPECT_EQ(21, g_UserOptions.DisplayFormat);
    EXPECT_EQ(21u, device.lastFormat);
    g_DisplayModeOptions.nSelected = 0;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(2, device.resets);
    EXPECT_EQ(800, g_UserOptions.DisplayWidth);
    EXPECT_EQ(1, g_UserOptions.FullScreen);
    g_DisplayModeOptions.nSelected = 3;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(2, device.resets);
    FreeDisplayModeOptions();
}

TEST(UserOptions, OptionTextsReplaceTheFirstArgument)
{
    EXPECT_EQ(L"a B c", FormatOptionText(L"a %1 c", L"B"));
    EXPECT_EQ(L"100% %2", FormatOptionText(L"100%% %2", L"x"));
    EXPECT_EQ(L"", FormatOptionText(nullptr, L"x"));
}

} // namespace
